// The make-up table as a player meets it: the tool bar's taps and drags opening the list, the
// colours and items chosen from it, each tool painting its face part at its tip, the brush
// sound, the flying icon, and the face carried away when the table is left.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/skeleton/Armature.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/managers/LumoData.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "screens/MapManager.h"
#include "stations/makeover/MakeUpListIconView.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"
#include "tests/stations/makeover/MakeoverFixture.h"

namespace {

using makeover_test::MakeoverTest;
using makeover_test::pixelAt;

// Every test starts with open() and then works through touches. The helpers share one touch, id 1,
// and `lastFinger`: paintAt() puts the finger down and leaves it down, the test may stroke on with
// moveTo(), and letGo() lifts it.
class MakeUpTest : public MakeoverTest {
  protected:
    // An ASSERT that fails inside a void helper such as this one ends only the helper, so the test
    // body still runs on after it.
    void open() {
        start();
        enter(SCENE_MAKE_UP);
        ASSERT_NE(makeUp(), nullptr);
        // The bar's pages slide into place first.
        game->advance(1);
    }
    // Needs the make-up screen to be the current one: makeUp() is a cast of whatever the main
    // layer shows and gives null for any other screen.
    MakeUpToolView* tool() const { return makeUp()->getToolView(); }
    MakeUpListView* list() const { return makeUp()->getListView(); }
    // Null when the part does not exist or is not a sprite. Parts belong to the current visit, so
    // fetch them again after the screen has been left and entered.
    eng::Sprite* facePart(const std::string& name) const {
        return dynamic_cast<eng::Sprite*>(makeUp()->getFacePart(name));
    }
    // Searches the pages "tool1", "tool2" and so on up to kPages, so a test can name a tool
    // without knowing its page. The first match wins; a miss fails the test and returns null.
    eng::Node* item(const std::string& name) const {
        for (int page = 1; page <= MakeUpToolView::kPages; ++page) {
            if (eng::Node* found = tool()->getToolItem("tool" + std::to_string(page), name))
                return found;
        }
        ADD_FAILURE() << "no tool " << name;
        return nullptr;
    }
    // Reads the page from the last character of the parent's name, "tool3" giving 3, which works
    // only while page numbers have one digit.
    static int pageOf(eng::Node* item) { return item->getParent()->getName().back() - '0'; }

    // Swipes the bar's background a page at a time until `page` shows.
    void turnTo(int page) {
        // The bound turns a bar that ignores swipes into a failure instead of an endless loop.
        for (int swipe = 0; tool()->getCurrentPage() != page; ++swipe) {
            ASSERT_LT(swipe, 8) << "the bar does not turn to page " << page;
            // A later page is reached by dragging left, from x 490 to 190, and an earlier one by
            // dragging right, from 190 to 490. The wait after the drag lets the page settle before
            // the current page is read again.
            const float dx = tool()->getCurrentPage() < page ? -300.0f : 300.0f;
            engine().drag({{340 - dx / 2, 195}, {340 + dx / 2, 195}}, 0.2f);
            game->advance(0.3f);
        }
    }
    // The tool's page has to be showing before the tap, so the bar is turned first.
    void tapTool(const std::string& name) {
        eng::Node* tapped = item(name);
        turnTo(pageOf(tapped));
        ASSERT_TRUE(game->tapNode(tapped)) << name;
    }
    // Taps the n-th icon of the list once it has slid in.
    void choose(size_t index) {
        // Index 0 is the clear item, so index n picks colour or item n. The wait covers the
        // slide-in; a tap before it would aim at an icon still on the move.
        game->advance(0.7f);
        ASSERT_LT(index, list()->getIcons().size());
        ASSERT_TRUE(game->tapNode(list()->getIcons()[index]));
    }

    // Picks the tool up, lets the copy settle below the face, then brings the tip straight up
    // onto `tip` (or up `detour` beside it and then across) and holds it there for `holdMoves`
    // moves.
    void paintAt(const std::string& name, const eng::Vec2& tip, int holdMoves = 3,
                 float detour = 0) {
        eng::Node* picked = item(name);
        turnTo(pageOf(picked));
        const eng::Vec2 start = GameHarness::worldCentre(picked);
        eng::Vec2 finger = start;
        engine().touchBegin(1, finger);
        // Four moves of 20 lift the finger 80 above the bar, enough of an upward drag to take the
        // tool out of it.
        for (int i = 0; i < 4; ++i)
            moveTo(finger += eng::Vec2(0, 20));
        game->advance(0.6f);
        // The copy is measured only now, after the wait, because the tip's offset depends on its
        // settled size and scale.
        eng::Sprite* copy = tool()->getDropingView();
        ASSERT_NE(copy, nullptr) << name;
        // The finger is steered so that the tip, not the finger, lands on `tip`. A pencil copy 100
        // wide and 200 high on screen has its tip at (-80, 160) from the finger, so a tip at (300,
        // 600) needs the finger at (380, 440).
        const eng::Vec2 target = tip - tipOffset(tool()->getDropNode()->getName(), *copy);
        // Walks sideways in steps of at most 10, one frame each, and the min and max stop it
        // exactly on x: from 0 to 25 it goes 10, 20, 25. Small steps make it a stroke rather than
        // a jump.
        const auto across = [&](float x) {
            while (std::abs(finger.x - x) > 0.01f)
                moveTo(finger = eng::Vec2(
                           x > finger.x ? std::min(x, finger.x + 10) : std::max(x, finger.x - 10),
                           finger.y));
        };
        // The sideways move comes before the climb, so without a detour the tip rises along one
        // vertical line. With a detour of -120 it climbs 120 to the left and crosses over at full
        // height.
        across(target.x + detour);
        while (finger.y < target.y)
            moveTo(finger = eng::Vec2(finger.x, std::min(target.y, finger.y + 10)));
        across(target.x);
        // Holding still sends the same point again, and each repeat is a touch move followed by a
        // frame.
        for (int i = 0; i < holdMoves; ++i)
            moveTo(finger);
        // Stored last, so letGo() and any further strokes carry on from where the finger really
        // is.
        lastFinger = finger;
    }
    // Where each tool's tip lies from the finger, by its drag copy's size and scale: the pencils
    // and brushes take x from the width, the mascara wand and the slanted lipstick from the
    // height.
    static eng::Vec2 tipOffset(const std::string& dragged, const eng::Sprite& copy) {
        // Sizes are taken as drawn, with the copy's scale applied. Each offset has a negative x
        // and a positive y, so the tip lies up and to the left of the finger.
        const float w = copy.getContentSize().width * copy.getScaleX();
        const float h = copy.getContentSize().height * copy.getScaleY();
        if (dragged == "jiemao" || dragged == "jiemaoping")
            return {-0.6f * h, 0.6f * h};
        if (dragged == "saihong" || dragged == "saihongping")
            return {-0.3f * w, 0.3f * h};
        // Comes to about (-0.34 h, 0.57 h), both from the height.
        if (dragged == "kouhong")
            return {-0.7f * h * 0.4823479f, 0.7f * h * 0.8084488f};
        // An unknown name fails the test but still gets the pencils' offset. This is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(dragged == "meimao" || dragged == "yanxian" || dragged == "yanying" ||
                    dragged == "yanyingping")
            << dragged;
        return {-0.8f * w, 0.8f * h};
    }
    // One frame runs after each move, so the game handles the points one by one. `lastFinger` is
    // left alone; a caller that wants to stay at the new point updates it itself.
    void moveTo(const eng::Vec2& at) {
        engine().touchMove(1, at);
        engine().advanceFrames(1);
    }
    // The wait gives the dragged copy time to fly back to the bar, so that the next pick-up starts
    // from a tool at rest.
    void letGo() {
        engine().touchEnd(1, lastFinger);
        game->advance(0.4f);
    }

    // Where the finger was after the last paintAt(), in world coordinates. It means nothing before
    // the first one.
    eng::Vec2 lastFinger;
};

// The pixel of a face part's picture as shown now, at a world point.
eng::Color4B shownAt(eng::Sprite* part, const eng::Vec2& world) {
    // Reads the texture the part holds at this moment, painted or not. The point must fall on the
    // picture, or pixelAt() fails the test.
    return pixelAt(part->getTexture()->getImage(), part->convertToNodeSpace(world));
}
// Maps the point through the same part as shownAt(), so the two results describe the same spot as
// long as the file's picture is laid out like the part's.
eng::Color4B fileAt(const std::string& file, eng::Sprite* part, const eng::Vec2& world) {
    return pixelAt(eng::TextureCache::getInstance().addImage(file)->getImage(),
                   part->convertToNodeSpace(world));
}
// Exact, alpha included, because both colours are read straight from images. The captured face has
// been through a draw and is compared with near() instead.
bool same(const eng::Color4B& a, const eng::Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// Compares texture identity, not pixels, and relies on the cache handing back the same texture for
// the same file. A part that shows a painted picture holds another texture and gives false.
bool showsItsFile(eng::Sprite* part) {
    return part->getTexture() == eng::TextureCache::getInstance().addImage(part->getFile());
}

TEST_F(MakeUpTest, AFirstVisitShowsTheStoredLookAndOpensTheDressingRoom) {
    open();
    // Entering the screen is enough to open this place on the map; nothing has been tapped yet.
    EXPECT_TRUE(MapManager::getInstance()->getMap(5).open);
    EXPECT_FALSE(list()->isVisible());
    eng::Node* ui = makeUp()->getUINode();
    EXPECT_EQ(eng::EngineHarness::find(ui, "face/yanjing")->getChildrenCount(), 1u);
    // This slot starts out empty, while the eyes and the hair have a stored look from the start.
    EXPECT_EQ(ui->getChildByName("yanshi")->getChildrenCount(), 0u);
    EXPECT_EQ(ui->getChildByName("toufa_qian")->getChildrenCount(), 1u);
    auto picture = [&](const char* name) {
        return dynamic_cast<eng::Sprite*>(item(name))->getFile();
    };
    EXPECT_EQ(picture("meimao"), "4/2/meibi_1.png");
    EXPECT_EQ(picture("jiemao"), "4/2/jiemao_1.png");
    // These tools carry their colour in the first child of "tou", so their own file does not tell
    // which colour is set.
    auto head = [&](const char* name) {
        return dynamic_cast<eng::Sprite*>(item(name)->getChildByName("tou")->getChildren().at(0))
            ->getFile();
    };
    EXPECT_EQ(head("kouhong"), "4/2/kouhong_1.png");
    EXPECT_EQ(head("yanying"), "4/2/yanying_1.png");
}

TEST_F(MakeUpTest, EachCategoryListsTheClearItemThenEveryItem) {
    open();
    struct Row {
        MAKE_UP_LIST category;
        // Counts the clear item too: 13 icons are the clear item and items 1 to 12, which is why
        // the last picture ends in 12.
        size_t icons;
        const char* last;
        const char* name;
    };
    const Row rows[] = {
        {MAKE_UP_YANJING, 13, "4/2/tongkong_ui12.png", "icon_makeup_yanjing"},
        {MAKE_UP_MEIMAO, 13, "4/2/meiamo_ui12.png", "icon_makeup_meimao"},
        {MAKE_UP_YANYING, 13, "4/2/yangying_ui12.png", "icon_makeup_yanying"},
        {MAKE_UP_YANXIAN, 13, "4/2/yanxian_ui12.png", "icon_makeup_yanxian"},
        {MAKE_UP_SAIHONG, 13, "4/2/saihong_ui12.png", "icon_makeup_saihong"},
        {MAKE_UP_KOUHONG, 13, "4/2/kouhong_ui12.png", "icon_makeup_kouhong"},
        {MAKE_UP_JIEMAO, 13, "4/2/jieamo_ui12.png", "icon_makeup_jiemao"},
        {MAKE_UP_YANSHI, 14, "5/2/yanshi_ui13.png", "icon_makeup_yanshi"},
        {MAKE_UP_TOUFA, 7, "5/2/toufa_ui6.png", "icon_makeup_toufa"},
    };
    for (const Row& row : rows) {
        // Called directly rather than through the bar, so only the list itself is under test.
        list()->onAddList(row.category);
        makeover_test::expectCategoryIcons(list()->getIcons(), row.category, row.icons, row.last,
                                           row.name);
        EXPECT_TRUE(list()->isVisible());
    }
    // Outside the table: nothing built, the list slides away.
    list()->onAddList(static_cast<MAKE_UP_LIST>(11));
    // Seven is the hair's count from the last row, so the unknown category has left the old icons
    // in place while the list slides out.
    EXPECT_EQ(list()->getIcons().size(), 7u);
    game->advance(0.7f);
    EXPECT_FALSE(list()->isVisible());
}

TEST_F(MakeUpTest, TappingAnItemOpensItsCategoryAndTurningThePageClosesIt) {
    open();
    struct Row {
        const char* item;
        MAKE_UP_LIST category;
        bool lifted;  // the painting tools lift, the pots and buttons hop
    };
    const Row rows[] = {
        {"meimao", MAKE_UP_MEIMAO, true},        {"yanxian", MAKE_UP_YANXIAN, true},
        {"jiemaoping", MAKE_UP_JIEMAO, false},   {"jiemao", MAKE_UP_JIEMAO, true},
        {"yanyingping", MAKE_UP_YANYING, false}, {"yanying", MAKE_UP_YANYING, true},
        {"saihongping", MAKE_UP_SAIHONG, false}, {"kouhong", MAKE_UP_KOUHONG, true},
        {"saihong", MAKE_UP_SAIHONG, true},      {"yanjing", MAKE_UP_YANJING, false},
        {"yanshi", MAKE_UP_YANSHI, false},       {"toufa", MAKE_UP_TOUFA, false},
    };
    for (const Row& row : rows) {
        eng::Node* tapped = item(row.item);
        turnTo(pageOf(tapped));
        // Read after the page has turned and before the tap, so that it is the item's resting
        // height.
        const float y = tapped->getPositionY();
        tapTool(row.item);
        EXPECT_EQ(list()->getCurrentList(), row.category) << row.item;
        game->advance(0.25f);
        // A lift stays 30 up; a hop is in the air mid-way and lands again.
        EXPECT_GT(tapped->getPositionY(), y + 20) << row.item;
        game->advance(0.4f);
        // Checked both ways: 0.65 s after the tap a lifted tool must still be up and a hopping one
        // must be down.
        EXPECT_EQ(tapped->getPositionY() > y + 20, row.lifted) << row.item;
    }
    EXPECT_GE(sounds("click_btn.mp3"), 12u);

    // The same category again keeps the list as it is; a page turn slides it out.
    const LumoListIconView* first = list()->getIcons().front();
    tapTool("toufa");
    EXPECT_EQ(list()->getIcons().front(), first);
    turnTo(3);
    // The category is dropped at once, while the list stays visible until its slide has ended.
    EXPECT_EQ(list()->getCurrentList(), MAKE_UP_NONE);
    game->advance(0.7f);
    EXPECT_FALSE(list()->isVisible());
    tapTool("kouhong");
    EXPECT_EQ(list()->getCurrentList(), MAKE_UP_KOUHONG);
    EXPECT_TRUE(list()->isVisible());
}

TEST_F(MakeUpTest, ACategoryButtonDraggedUpStartsNoDrag) {
    open();
    eng::Node* button = item("toufa");
    turnTo(pageOf(button));
    const eng::Vec2 at = GameHarness::worldCentre(button);
    // The same upward pull that takes a painting tool out of the bar, only longer.
    engine().drag({at, at + eng::Vec2(0, 200)}, 0.3f);
    EXPECT_EQ(tool()->getDropingView(), nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(sounds("anniuA.mp3"), 0u);
}

TEST_F(MakeUpTest, AColourChosenSetsItsToolHoppingInThatColourAndKeepsTheStrokes) {
    open();
    LumoData* data = LumoData::getInstance();
    eng::Sprite* brows = facePart("meimao");
    const eng::Vec2 tip = brows->getWorldPosition();

    tapTool("meimao");
    choose(4);
    EXPECT_EQ(data->getMeiMao(), 4);
    auto* pencil = dynamic_cast<eng::Sprite*>(item("meimao"));
    EXPECT_EQ(pencil->getFile(), "4/2/meibi_4.png");
    // Taken straight after the choice, before a frame has moved the pencil.
    const float rest = pencil->getPositionY();
    game->advance(0.25f);
    EXPECT_GT(pencil->getPositionY(), rest + 10);  // hopping
    paintAt("meimao", tip);
    letGo();
    // Colour 4 was chosen, so the painted spot must match picture 4 pixel for pixel.
    EXPECT_TRUE(same(shownAt(brows, tip), fileAt("4/1/meiamo4.png", brows, tip)));

    // Another colour applies to the next strokes only.
    tapTool("meimao");
    choose(2);
    EXPECT_EQ(data->getMeiMao(), 2);
    EXPECT_EQ(pencil->getFile(), "4/2/meibi_2.png");
    EXPECT_TRUE(same(shownAt(brows, tip), fileAt("4/1/meiamo4.png", brows, tip)));

    // The clear item: colour 1, the unpainted brows, and the strokes gone for good.
    choose(0);
    EXPECT_EQ(data->getMeiMao(), 1);
    EXPECT_EQ(pencil->getFile(), "4/2/meibi_1.png");
    EXPECT_TRUE(showsItsFile(brows));
    EXPECT_EQ(brows->getFile(), "4/1/meiamo1.png");
    // The new stroke is 60 to the left, well outside the brush's radius of 25, so it cannot cover
    // the old spot. If the old paint were still kept, this stroke would bring it back on screen.
    paintAt("meimao", tip + eng::Vec2(-60, 0));
    letGo();
    EXPECT_TRUE(same(shownAt(brows, tip), fileAt("4/1/meiamo1.png", brows, tip)));

    // The blush's clear item resets its colour; its brush has one look.
    tapTool("saihong");
    choose(3);
    EXPECT_EQ(data->getSaiHong(), 3);
    choose(0);
    EXPECT_EQ(data->getSaiHong(), 1);
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(item("saihong"))->getFile(), "4/2/saihong.png");
}

// `picked` and `part` differ for the pots, which are touched in the bar but paint the face part of
// their tool. `colours` is the start of the picture's path, completed by the colour number and
// ".png".
struct PaintCase {
    const char* picked;  // the tool or pot touched in the bar
    const char* part;
    const char* colours;
    int radius;
};
// GoogleTest calls this to print the parameter in its messages.
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.picked;
}

class PaintTest : public MakeUpTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTest, TheToolPaintsItsColourOntoItsPartInsideItsRadiusAtTheTip) {
    const PaintCase& c = GetParam();
    open();
    tapTool(c.picked);
    choose(3);
    eng::Sprite* part = facePart(c.part);
    // Remembered before the stroke, as the picture expected wherever the brush has not been.
    const std::string base = part->getFile();
    const eng::Vec2 tip = part->getWorldPosition();
    paintAt(c.picked, tip);

    const std::string colour = std::string(c.colours) + "3.png";
    // The tip rises straight up, so the stroke's edges lie one radius to either side. The probes
    // keep clear of the edge itself: for radius 25 they are 23 and 28 away, for 40 they are 38 and
    // 43.
    const eng::Vec2 inside(c.radius - 2.0f, 0);
    const eng::Vec2 outside(c.radius + 3.0f, 0);
    EXPECT_TRUE(same(shownAt(part, tip), fileAt(colour, part, tip)));
    for (const eng::Vec2& at : {tip + inside, tip - inside})
        EXPECT_TRUE(same(shownAt(part, at), fileAt(colour, part, at)));
    for (const eng::Vec2& at : {tip + outside, tip - outside})
        EXPECT_TRUE(same(shownAt(part, at), fileAt(base, part, at)));
    EXPECT_GE(sounds("shua.mp3"), 1u);
    // Painting one part must leave the other five with their own untouched textures.
    for (const char* other : {"meimao", "yanxian", "jiemao", "yanying", "saihong", "kouhong"}) {
        if (std::string(other) != c.part) {
            EXPECT_TRUE(showsItsFile(facePart(other))) << other;
        }
    }

    // Let go: the copy flies home and the tool is back in the bar.
    letGo();
    EXPECT_EQ(tool()->getDropingView(), nullptr);
    // Looks at the tool, not at what was touched: after "jiemaoping" was picked it is "jiemao"
    // that must be visible in the bar.
    EXPECT_TRUE(tool()->getToolItem(item(c.part)->getParent()->getName(), c.part)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Tools, PaintTest,
                         ::testing::Values(PaintCase{"meimao", "meimao", "4/1/meiamo", 25},
                                           PaintCase{"yanxian", "yanxian", "4/1/yanxian", 25},
                                           PaintCase{"jiemaoping", "jiemao", "4/1/jiemao", 25},
                                           PaintCase{"yanying", "yanying", "4/1/yanying", 25},
                                           PaintCase{"saihongping", "saihong", "4/1/saihong", 40},
                                           PaintCase{"kouhong", "kouhong", "4/1/zui", 25}),
                         [](const ::testing::TestParamInfo<PaintCase>& info) {
                             // Becomes the last part of the test's name, so it has to be unique
                             // among the cases and hold only letters, digits or underscores.
                             return std::string(info.param.picked);
                         });

TEST_F(MakeUpTest, TheBrushSoundsAtMostTwiceASecondAndOnlyWithTheTipOnThePart) {
    open();
    eng::Sprite* lips = facePart("kouhong");
    const eng::Vec2 tip = lips->getWorldPosition();
    // The finger on the lips, the tip above them, come from the side: silent.
    paintAt("kouhong", tip + eng::Vec2(-30, 51), 3, -120);
    // Proves that the finger itself was on the lips, so the silence can only come from the tip
    // being elsewhere.
    EXPECT_TRUE(LumoBaseView::getIsClickNode(lips, lastFinger));
    EXPECT_EQ(sounds("shua.mp3"), 0u);
    letGo();

    paintAt("kouhong", tip);
    const size_t first = sounds("shua.mp3");
    EXPECT_GE(first, 1u);
    // 1.2 s of strokes across the lips.
    for (int frame = 0; frame < 72; ++frame)
        moveTo(lastFinger + eng::Vec2((frame / 6) % 2 ? 10.0f : -10.0f, 0));
    // The strokes swing 10 to either side of `lastFinger` and change direction every 6 frames. At
    // one sound per half second, 1.2 s has room for two or three, depending on when the last one
    // before them was played.
    const size_t more = sounds("shua.mp3") - first;
    EXPECT_GE(more, 2u);
    EXPECT_LE(more, 3u);
    letGo();
}

TEST_F(MakeUpTest, ChoosingHairFliesTheIconInTheRaisedEffectLayerAndBuildsOnLanding) {
    open();
    // As a shown banner raises it.
    LumoEffectLayer::getInstance()->setPositionY(115);
    tapTool("toufa");
    game->advance(0.7f);
    LumoListIconView* icon = list()->getIcons().at(3);
    // Taken before the tap, to show that the flying copy starts exactly over its icon although the
    // effect layer is raised by 115.
    const eng::Vec2 from = icon->getWorldPosition();
    eng::Node* front = makeUp()->getUINode()->getChildByName("toufa_qian");
    eng::Node* before = front->getChildren().at(0);
    const size_t layerBefore = LumoEffectLayer::getInstance()->getChildrenCount();
    ASSERT_TRUE(game->tapNode(icon));

    // The choice is stored at the tap, before the icon has landed.
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 3);
    ASSERT_EQ(LumoEffectLayer::getInstance()->getChildrenCount(), layerBefore + 1);
    eng::Node* copy = LumoEffectLayer::getInstance()->getChildren().back();
    EXPECT_NEAR(copy->getWorldPosition().x, from.x, 0.5f);
    EXPECT_NEAR(copy->getWorldPosition().y, from.y, 0.5f);
    game->advance(0.55f);
    // Shortly before landing the old hair is still the same node, there is no sound yet, and the
    // copy is within 40 of its goal.
    EXPECT_EQ(front->getChildren().at(0), before);
    EXPECT_EQ(sounds("dress.mp3"), 0u);
    EXPECT_NEAR(copy->getWorldPosition().x, front->getWorldPosition().x, 40);
    EXPECT_NEAR(copy->getWorldPosition().y, front->getWorldPosition().y, 40);
    game->advance(0.1f);
    // Still a single child, so the new hair has replaced the old one rather than been added to it.
    ASSERT_EQ(front->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(front->getChildren().at(0))->getFile(),
              "4/1/toufa_qian3.png");
    EXPECT_EQ(sounds("dress.mp3"), 1u);

    // The eyes' clear item rebuilds at once, without a flight.
    tapTool("yanjing");
    choose(0);
    // The clear item stores 1, the default look, and not its own icon number 0.
    EXPECT_EQ(LumoData::getInstance()->getDressYanJing(), 1);
    eng::Node* eyes = eng::EngineHarness::find(makeUp()->getUINode(), "face/yanjing");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(eyes->getChildren().at(0))->getFile(),
              "4/1/tongkong1.png");
    EXPECT_EQ(sounds("dress.mp3"), 1u);
}

TEST_F(MakeUpTest, LeavingMidFlightBuildsNothingAndKeepsTheChoice) {
    open();
    tapTool("yanshi");
    choose(5);
    EXPECT_EQ(LumoData::getInstance()->getDressYanShi(), 5);
    // The flight lands between 0.55 and 0.65 s, so at 0.3 s the icon is still in the air. The 3 s
    // after the scene change run well past the time it would have landed.
    game->advance(0.3f);
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    game->advance(3);
    EXPECT_EQ(sounds("dress.mp3"), 0u);
    EXPECT_EQ(LumoData::getInstance()->getDressYanShi(), 5);
    enter(SCENE_MAKE_UP);
    // The item is built from the stored choice on entry, in a slot that is empty on a first visit.
    EXPECT_EQ(makeUp()->getUINode()->getChildByName("yanshi")->getChildrenCount(), 1u);
}

TEST_F(MakeUpTest, TheCapturedFaceKeepsTheLastStrokesAndTheNextVisitStartsClean) {
    open();
    LumoData* data = LumoData::getInstance();
    tapTool("kouhong");
    choose(4);
    eng::Sprite* lips = facePart("kouhong");
    const eng::Vec2 tip = lips->getWorldPosition() + eng::Vec2(-15, 0);
    paintAt("kouhong", tip);
    // Stroke on until the lips on screen lag behind the paint.
    eng::Vec2 last = tip;
    // Each step of 30 is longer than the radius of 25, so the new centre is not covered by the dab
    // before it. `last` moves along with the finger, and the loop stops as soon as the spot under
    // the tip still shows the unpainted lips.
    for (int i = 0; i < 3 && !same(shownAt(lips, last), fileAt("4/1/zui1.png", lips, last)); ++i) {
        moveTo(lastFinger += eng::Vec2(30, 0));
        last += eng::Vec2(30, 0);
    }
    // Without this lag the capture below would prove nothing about strokes not yet on screen.
    ASSERT_TRUE(same(shownAt(lips, last), fileAt("4/1/zui1.png", lips, last)));
    letGo();

    // Next: the face is captured, with every stroke.
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    eng::RenderTarget* face = data->getSaveFace();
    ASSERT_NE(face, nullptr);
    const eng::Image captured = face->readPixels();
    const eng::Color4B colour = fileAt("4/1/zui4.png", lips, tip);
    // The captured picture is read at world points directly, without going through the part's own
    // space. Both spots are held against the one colour taken at `tip`, within near()'s slack.
    EXPECT_TRUE(makeover_test::near(pixelAt(captured, tip), colour));
    EXPECT_TRUE(makeover_test::near(pixelAt(captured, last), colour));
    game->advance(3);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);

    // Back again: unpainted lips, the lipstick still in colour 4, and no old stroke comes back.
    enter(SCENE_MAKE_UP);
    game->advance(1);
    // Fetched again, because the pointer from the first visit belongs to a face that has been
    // left.
    lips = facePart("kouhong");
    EXPECT_TRUE(showsItsFile(lips));
    EXPECT_EQ(data->getKouHong(), 4);
    EXPECT_EQ(
        dynamic_cast<eng::Sprite*>(item("kouhong")->getChildByName("tou")->getChildren().at(0))
            ->getFile(),
        "4/2/kouhong_4.png");
    // The new stroke is 45 to the right of the old `tip`, beyond the radius of 25, so paint found
    // there could only come from the first visit.
    paintAt("kouhong", lips->getWorldPosition() + eng::Vec2(30, 0));
    letGo();
    EXPECT_TRUE(same(shownAt(lips, tip), fileAt("4/1/zui1.png", lips, tip)));
}

TEST_F(MakeUpTest, EveryPaintingIsGoneOnTheNextVisit) {
    struct Part {
        const char* tool;
        const char* part;
        float beside;  // past the brush's radius, still on the part
    };
    const Part parts[] = {{"meimao", "meimao", 30},       {"yanxian", "yanxian", 30},
                          {"jiemaoping", "jiemao", 30},   {"yanying", "yanying", 30},
                          {"saihongping", "saihong", 45}, {"kouhong", "kouhong", 30}};
    open();
    // World points in the same order as `parts`. They can be used again on the second visit
    // because the face stands in the same place.
    std::vector<eng::Vec2> painted;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.part);
        tapTool(p.tool);
        choose(3);
        eng::Sprite* part = facePart(p.part);
        const std::string base = part->getFile();
        const eng::Vec2 tip = part->getWorldPosition();
        paintAt(p.tool, tip);
        letGo();
        // Makes sure there was paint to lose; otherwise the checks after the return would pass for
        // a tool that paints nothing.
        ASSERT_FALSE(same(shownAt(part, tip), fileAt(base, part, tip)));
        painted.push_back(tip);
    }
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(1.2f);  // on the map, before its pop-ups
    ASSERT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);

    enter(SCENE_MAKE_UP);
    game->advance(1);
    for (const Part& p : parts) {
        EXPECT_TRUE(showsItsFile(facePart(p.part))) << p.part;
    }
    // A new stroke beside the old one brings none of it back.
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(parts[i].part);
        eng::Sprite* part = facePart(parts[i].part);
        const std::string base = part->getFile();
        // No colour is chosen this time. The offset is 5 more than the radius, 30 for 25 and 45
        // for 40, so the old centre stays just outside the new stroke.
        paintAt(parts[i].tool, painted[i] + eng::Vec2(parts[i].beside, 0));
        letGo();
        EXPECT_TRUE(same(shownAt(part, painted[i]), fileAt(base, part, painted[i])));
    }
}

TEST_F(MakeUpTest, EachColouredToolShowsTheColourChosenForIt) {
    struct Case {
        const char* tool;
        size_t icon;  // the list's icon: the clear item first, then colours 1, 2, ...
        bool head;    // the colour is the picture in the child "tou", not the item's own
        const char* picture;
    };
    const Case cases[] = {
        {"meimao", 2, false, "4/2/meibi_2.png"},   {"yanxian", 3, false, "4/2/yanxian_3.png"},
        {"jiemao", 4, false, "4/2/jiemao_4.png"},  {"yanying", 3, true, "4/2/yanying_3.png"},
        {"kouhong", 2, true, "4/2/kouhong_2.png"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        tapTool(c.tool);
        choose(c.icon);
        eng::Node* shown = item(c.tool);
        if (c.head) {
            eng::Node* head = shown->getChildByName("tou");
            ASSERT_NE(head, nullptr);
            // Exactly one picture, so choosing a colour must swap the head and not stack a second
            // one on top.
            ASSERT_EQ(head->getChildrenCount(), 1u);
            shown = head->getChildren().at(0);
        }
        auto* picture = dynamic_cast<eng::Sprite*>(shown);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getFile(), c.picture);
    }
}

}  // namespace
