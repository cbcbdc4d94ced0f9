// The dressing room as a player meets it: the look restored with the made-up face, the eight
// buttons opening their lists with the zoom on the head for the small items, items chosen by a
// tap or a drop flying onto the girl, the clear items, and the look carried between the make-up
// table and the dressing room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/render/RenderTarget.h"
#include "framework/managers/LumoData.h"
#include "framework/toolkit/LumoListIconView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "screens/MapManager.h"
#include "stations/makeover/DressUpListView.h"
#include "stations/makeover/DressUpToolView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpListView.h"
#include "tests/stations/makeover/MakeoverFixture.h"

namespace {

using makeover_test::MakeoverTest;

// What a container shows; "" when it is empty.
std::string shown(eng::Node* container) {
    // A null container gives "" as well, so a name that finds no node reads the same as an empty
    // container.
    if (!container || container->getChildrenCount() == 0)
        return "";
    // Only the first child is described, so a part has to be its container's front child to be
    // seen here.
    return makeover_test::describe(container->getChildren().front());
}

// Every accessor looks its node up afresh, from the main layer's current UI node down to the
// girl's containers, so nothing held here goes stale when a test changes scenes. They need the
// dressing room to be the current scene: room() is null elsewhere, and the others dereference it
// unchecked.
class DressUpTest : public MakeoverTest {
  protected:
    // For tests that are content with the default look. A test that needs stored numbers or
    // another window size calls start() and enter() itself, because the look has to be written
    // before the room is entered.
    void open() {
        start();
        enter(SCENE_DRESS_UP);
        ASSERT_NE(room(), nullptr);
        // The bar's pages slide into place first.
        game->advance(1);
    }
    DressUpView* room() const {
        return dynamic_cast<DressUpView*>(LumoMainLayer::getInstance()->getUINode());
    }
    DressUpListView* list() const { return room()->getListView(); }
    DressUpToolView* tool() const { return room()->getToolView(); }
    eng::Node* girl() const { return room()->getUINode()->getChildByName("girl"); }
    eng::Node* container(const std::string& name) const { return girl()->getChildByName(name); }

    // Tries the pages in order, with paths such as "tool/tool1/toushi". The node returned is a
    // direct child of its page, which tapButton relies on to learn the page's number.
    eng::Node* button(const std::string& name) const {
        for (int page = 1; page <= DressUpToolView::kPages; ++page) {
            const std::string path = "tool/tool" + std::to_string(page) + "/" + name;
            if (eng::Node* found = eng::EngineHarness::find(tool()->getUINode(), path))
                return found;
        }
        ADD_FAILURE() << "no button " << name;
        return nullptr;
    }
    // Swipes the bar's background a page at a time until the button's page shows, then taps it.
    void tapButton(const std::string& name) {
        eng::Node* tapped = button(name);
        ASSERT_NE(tapped, nullptr);
        // The page number is the last character of the parent's name: "tool2" gives '2' - '0' = 2.
        // This holds for single-digit pages only.
        const int page = tapped->getParent()->getName().back() - '0';
        const float y = GameHarness::worldCentre(tool()->getUINode()->getChildByName("bg")).y;
        while (tool()->getCurrentPage() != page) {
            // A later page needs a swipe to the left, an earlier one a swipe to the right. With dx
            // = -300 the finger goes from x = 490 to 190, with dx = 300 from 190 to 490. The page
            // is read again after each swipe has had 0.3 s to settle.
            const float dx = tool()->getCurrentPage() < page ? -300.0f : 300.0f;
            engine().drag({{340 - dx / 2, y}, {340 + dx / 2, y}}, 0.2f);
            game->advance(0.3f);
        }
        ASSERT_TRUE(game->tapNode(tapped)) << name;
    }
    // The list's icon at `index` once it has slid in.
    LumoListIconView* icon(size_t index) {
        // The wait comes first because callers read the icon's position or tap it, and both need
        // it at rest. Index 0 is the clear item, so index n is item n. An index past the end
        // records a failure and returns null, which callers check before using the icon.
        game->advance(0.7f);
        const std::vector<LumoListIconView*>& icons = list()->getIcons();
        if (index >= icons.size()) {
            ADD_FAILURE() << "no icon " << index;
            return nullptr;
        }
        return icons[index];
    }
    static size_t effectChildren() { return LumoEffectLayer::getInstance()->getChildrenCount(); }
    // The newest effect, which is the flying copy when read straight after a tap or a drop. The
    // layer must have at least one child.
    static eng::Node* lastEffect() { return LumoEffectLayer::getInstance()->getChildren().back(); }
};

// The numbers are stored before the room is entered, since entering is what dresses the girl from
// them. They mix worn items with a 0, and leave three parts at their defaults.
TEST_F(DressUpTest, EnteringShowsTheStoredLookTheLayoutsFaceAndOpensTheShowOnce) {
    start();
    LumoData* data = LumoData::getInstance();
    data->setDressTouShi(3);
    // Zero means that nothing is worn, so this container is expected to stay empty.
    data->setDressErHuan(0);
    data->setDressXiangLian(2);
    data->setDressWaZi(10);
    data->setDressShouChi(11);
    data->setDressYanShi(2);
    // Every stop is open from the start; as if the show's were not.
    MapManager::getInstance()->getMapList().at(5).open = false;
    enter(SCENE_DRESS_UP);
    ASSERT_NE(room(), nullptr);

    // The defaults for the rest: hair 1, dress 6, shoes 1.
    const std::pair<const char*, const char*> worn[] = {
        {"toufa_qian", "armature toufa_qian1"},
        {"toufa_hou", "armature toufa_hou1"},
        {"toushi", "5/1/toushi3.png"},
        {"erhuan", ""},
        {"xianglian", "5/1/xianglian2.png"},
        {"lianyiqun_qian", "armature yifu6"},
        {"lianyiqun_hou", "5/1/yifu_hou6.png"},
        {"xie", "5/1/xie1.png"},
        {"wazi", "5/1/wazi10.png"},
        {"shouchi", "armature shouchi11"},
        {"yanshi", "5/1/yanshi2.png"},
    };
    // Hair and dress fill two containers each from one stored number: dress 6 shows as "armature
    // yifu6" in front and "5/1/yifu_hou6.png" behind.
    for (const auto& [name, file] : worn)
        EXPECT_EQ(shown(container(name)), file) << name;
    // No make-up visit yet: the face is the layout's own.
    EXPECT_EQ(shown(container("face")), "5/face.png");
    EXPECT_FALSE(list()->isVisible());
    // Entering opens the stop both in memory and in the settings. The setting is read with false
    // as its default, so a key that was never written fails the check too.
    EXPECT_TRUE(MapManager::getInstance()->getMap(6).open);
    EXPECT_TRUE(game->settings().getBool("map6_open", false));
    // Restoring the look is silent; the sound belongs to items that land after being chosen.
    EXPECT_EQ(sounds("dress.mp3"), 0u);

    // A second visit changes nothing on the map.
    game->settings().setBool("map6_open", false);
    // Only the stored flag was cleared and the stop is still open in memory. If the second visit
    // opened it again, the flag would be back to true.
    enter(SCENE_MAP);
    enter(SCENE_DRESS_UP);
    EXPECT_FALSE(game->settings().getBool("map6_open", false));
}

TEST_F(DressUpTest, TheHeadItemsZoomOntoTheHeadAndTheOthersShowHerWhole) {
    open();
    const float y = girl()->getPositionY();
    // This is the exact value of the float 261.11f, the resting x that the rows below compare
    // with.
    EXPECT_FLOAT_EQ(girl()->getPositionX(), 261.1099853515625f);
    const DressUpToolView::Button rows[] = {
        {"toushi", DRESS_UP_TOUSHI, true},       {"toufa", DRESS_UP_TOUFA, false},
        {"xianglian", DRESS_UP_XIANGLIAN, true}, {"lianyiqun", DRESS_UP_LIANYIQUN, false},
        {"erhuan", DRESS_UP_ERHUAN, true},       {"xiezi", DRESS_UP_XIEZI, false},
        {"shouchi", DRESS_UP_SHOUCHI, false},    {"wazi", DRESS_UP_WAZI, false},
    };
    for (const DressUpToolView::Button& row : rows) {
        const size_t clicks = sounds("click_btn.mp3");
        eng::Node* tapped = button(row.name);
        // Read before the tap, because the tapped button stays lifted by 30 afterwards.
        const float rest = tapped->getPositionY();
        tapButton(row.name);
        // Any rise in the count will do, so further clicks while tapButton swipes to the page do
        // not matter.
        EXPECT_GT(sounds("click_btn.mp3"), clicks) << row.name;
        ASSERT_FALSE(list()->getIcons().empty());
        // The last icon is an ordinary item of the list, not the clear item at the front, so its
        // style tells which category was built.
        EXPECT_EQ(list()->getIcons().back()->getIconStyle(), row.category) << row.name;
        EXPECT_TRUE(list()->isVisible());
        game->advance(0.3f);
        EXPECT_FLOAT_EQ(girl()->getScale(), row.zoomIn ? 2.0f : 1.0f) << row.name;
        EXPECT_FLOAT_EQ(girl()->getPositionX(), row.zoomIn ? 200.0f : 261.11f) << row.name;
        EXPECT_FLOAT_EQ(girl()->getPositionY(), y) << row.name;
        // Lifted, without its shadow.
        EXPECT_NEAR(tapped->getPositionY(), rest + 30, 0.01f) << row.name;
    }

    // Rapid taps: the figure ends where the last one sends it.
    tapButton("toushi");
    // Far less than the 0.3 s the zoom is given elsewhere, so the next tap can arrive while the
    // figure is still moving. Scale and position must then end at the last target, not at a
    // mixture of both.
    game->advance(0.05f);
    tapButton("toufa");
    game->advance(0.3f);
    EXPECT_FLOAT_EQ(girl()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(girl()->getPositionX(), 261.11f);
    for (const char* name : {"toushi", "xianglian", "erhuan"}) {
        tapButton(name);
        game->advance(0.05f);
    }
    game->advance(0.3f);
    EXPECT_FLOAT_EQ(girl()->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(girl()->getPositionX(), 200.0f);
    // The zoom moves her in x alone; after all these taps y must not have drifted from where it
    // began.
    EXPECT_FLOAT_EQ(girl()->getPositionY(), y);
}

TEST_F(DressUpTest, EachListIsRebuiltOnEveryOpeningWithTheClearItemThenEveryItem) {
    open();
    struct Row {
        // The icon count includes the clear item, so it is one more than the number in the last
        // picture: 12 icons end with "toushi_ui11", 7 with "toufa_ui6".
        DRESS_UP_LIST category;
        size_t icons;
        const char* last;
        const char* name;
    };
    const Row rows[] = {
        {DRESS_UP_TOUFA, 7, "5/2/toufa_ui6.png", "icon_dressup_girl_toufa"},
        {DRESS_UP_TOUSHI, 12, "5/2/toushi_ui11.png", "icon_dressup_girl_toushi"},
        {DRESS_UP_XIANGLIAN, 12, "5/2/xianglian_ui11.png", "icon_dressup_girl_xianglian"},
        {DRESS_UP_ERHUAN, 12, "5/2/erhuan_ui11.png", "icon_dressup_girl_erhuan"},
        {DRESS_UP_LIANYIQUN, 18, "5/2/yifu_ui17.png", "icon_dressup_girl_lianyiqun"},
        {DRESS_UP_XIEZI, 12, "5/2/xie_ui11.png", "icon_dressup_girl_xiezi"},
        {DRESS_UP_SHOUCHI, 12, "5/2/shouchi_ui11.png", "icon_dressup_girl_shouchi"},
        {DRESS_UP_WAZI, 11, "5/2/wazi_ui10.png", "icon_dressup_girl_wazi"},
    };
    for (const Row& row : rows) {
        // Opened twice: the second opening builds new icons and frees the first ones.
        list()->onAddList(row.category);
        // A weak handle does not keep the icon alive, so it turns null once the list has let go of
        // it. The short advance after the second opening gives the old icons time to be freed.
        eng::WeakPtr<LumoListIconView> first(list()->getIcons().front());
        list()->onAddList(row.category);
        game->advance(0.05f);
        EXPECT_EQ(first.get(), nullptr) << row.name;

        makeover_test::expectCategoryIcons(list()->getIcons(), row.category, row.icons, row.last,
                                           row.name);
        for (const LumoListIconView* icon : list()->getIcons())
            EXPECT_EQ(icon->getListView(), list());
        EXPECT_TRUE(list()->getIsDroped());
        EXPECT_TRUE(list()->isVisible());
    }

    // Outside the eight: nothing built, the icons shown stay, and the list slides away.
    const LumoListIconView* kept = list()->getIcons().front();
    list()->onAddList(static_cast<DRESS_UP_LIST>(9));
    list()->onAddList(static_cast<DRESS_UP_LIST>(0));
    // Eleven icons are those of DRESS_UP_WAZI, the last row opened above.
    ASSERT_EQ(list()->getIcons().size(), 11u);
    EXPECT_EQ(list()->getIcons().front(), kept);
    game->advance(0.7f);
    EXPECT_FALSE(list()->isVisible());
}

TEST_F(DressUpTest, ATapFliesTheIconFromTheListAndADropFromWhereItWasLetGo) {
    open();
    LumoData* data = LumoData::getInstance();

    // A tap: the number is written at once, the part changes when the icon lands.
    tapButton("toushi");
    LumoListIconView* tapped = icon(3);
    ASSERT_NE(tapped, nullptr);
    // Taken before the tap as the reference for the copy, which must start its flight exactly over
    // the icon.
    const eng::Vec2 from = tapped->getWorldPosition();
    const size_t before = effectChildren();
    ASSERT_TRUE(game->tapNode(tapped));
    EXPECT_EQ(data->getDressTouShi(), 3);
    ASSERT_EQ(effectChildren(), before + 1);
    eng::Node* copy = lastEffect();
    EXPECT_NEAR(copy->getWorldPosition().x, from.x, 0.5f);
    EXPECT_NEAR(copy->getWorldPosition().y, from.y, 0.5f);
    // The number is already 3 here while the container is still empty: the data runs ahead of the
    // picture until the icon lands.
    EXPECT_EQ(shown(container("toushi")), "");
    game->advance(0.65f);
    EXPECT_EQ(shown(container("toushi")), "5/1/toushi3.png");
    EXPECT_EQ(sounds("dress.mp3"), 1u);

    // A drop: dragged out sideways and let go over the girl.
    tapButton("lianyiqun");
    LumoListIconView* dragged = icon(4);
    ASSERT_NE(dragged, nullptr);
    const eng::Vec2 start = GameHarness::worldCentre(dragged);
    const eng::Vec2 end(260, 480);
    engine().touchBegin(1, start);
    // Twenty equal moves with a frame after each, so the list sees a gradual drag rather than one
    // jump from the icon to the girl.
    for (int i = 1; i <= 20; ++i) {
        engine().touchMove(1, start + (end - start) * (i / 20.0f));
        engine().advanceFrames(1);
    }
    EXPECT_NE(list()->getDropingView(), nullptr);
    // Still the default dress while the finger is down; the choice is written at the release, as
    // the check after touchEnd shows.
    EXPECT_EQ(data->getDressLianYiQun(), 6);
    engine().touchEnd(1, end);
    EXPECT_EQ(data->getDressLianYiQun(), 4);
    copy = lastEffect();
    // What flies is a node of its own in the effect layer, not the view that followed the finger.
    EXPECT_NE(copy, list()->getDropingView());
    EXPECT_NEAR(copy->getWorldPosition().x, end.x, 1);
    EXPECT_NEAR(copy->getWorldPosition().y, end.y, 1);
    game->advance(0.7f);
    EXPECT_EQ(shown(container("lianyiqun_qian")), "armature yifu4");
    EXPECT_EQ(shown(container("lianyiqun_hou")), "5/1/yifu_hou4.png");
    EXPECT_EQ(sounds("dress.mp3"), 2u);

    // The item already worn, chosen again, flies and sparkles again.
    tapButton("toushi");
    // Item 3 has been worn since the first tap. The sound count runs through the whole test, so
    // this landing makes it three.
    ASSERT_TRUE(game->tapNode(icon(3)));
    game->advance(0.7f);
    EXPECT_EQ(shown(container("toushi")), "5/1/toushi3.png");
    EXPECT_EQ(sounds("dress.mp3"), 3u);
}

TEST_F(DressUpTest, OnADoubleSizeWindowTheFlyingIconIsDrawnAtItsScaleAndLandsOnThePart) {
    // Twice the design size of 680 by 1024 in both directions, which gives the scale of 2 expected
    // below.
    start(eng::Size(1360, 2048));
    enter(SCENE_DRESS_UP);
    ASSERT_NE(room(), nullptr);
    game->advance(1);
    tapButton("toushi");
    LumoListIconView* tapped = icon(3);
    ASSERT_NE(tapped, nullptr);
    const eng::Vec2 from = tapped->getWorldPosition();
    const size_t before = effectChildren();
    ASSERT_TRUE(game->tapNode(tapped));
    ASSERT_EQ(effectChildren(), before + 1);
    eng::Node* copy = lastEffect();
    EXPECT_NEAR(copy->getWorldPosition().x, from.x, 0.5f);
    EXPECT_NEAR(copy->getWorldPosition().y, from.y, 0.5f);
    // Twice the design size on screen, as every picture of the window is.
    EXPECT_FLOAT_EQ(LumoScreenManager::getScreenNodeScaleX(copy), 2);
    EXPECT_FLOAT_EQ(LumoScreenManager::getScreenNodeScaleY(copy), 2);
    // The copy is looked at just before it lands, while it can still be read, so a margin of 80 is
    // allowed around the part. The further 0.1 s makes up the 0.65 s after which the tap test
    // finds the part changed.
    game->advance(0.55f);
    const eng::Vec2 part = container("toushi")->getWorldPosition();
    EXPECT_NEAR(copy->getWorldPosition().x, part.x, 80);
    EXPECT_NEAR(copy->getWorldPosition().y, part.y, 80);
    game->advance(0.1f);
    EXPECT_EQ(shown(container("toushi")), "5/1/toushi3.png");
}

TEST_F(DressUpTest, TheClearItemPutsBackItemOneOrTakesThePartOff) {
    open();
    LumoData* data = LumoData::getInstance();
    struct Row {
        const char* button;
        int (LumoData::*get)() const;
        void (LumoData::*set)(int);
        const char* front;
        const char* cleared;  // what the front container shows afterwards
        int value;
    };
    using D = LumoData;
    // Hair, dress and shoes fall back to item 1, so she is never without them. The other five go
    // to 0, which leaves their container empty.
    const Row rows[] = {
        {"toufa", &D::getDressTouFa, &D::setDressTouFa, "toufa_qian", "armature toufa_qian1", 1},
        {"toushi", &D::getDressTouShi, &D::setDressTouShi, "toushi", "", 0},
        {"xianglian", &D::getDressXiangLian, &D::setDressXiangLian, "xianglian", "", 0},
        {"erhuan", &D::getDressErHuan, &D::setDressErHuan, "erhuan", "", 0},
        {"lianyiqun", &D::getDressLianYiQun, &D::setDressLianYiQun, "lianyiqun_qian",
         "armature yifu1", 1},
        {"xiezi", &D::getDressXieZi, &D::setDressXieZi, "xie", "5/1/xie1.png", 1},
        {"shouchi", &D::getDressShouChi, &D::setDressShouChi, "shouchi", "", 0},
        {"wazi", &D::getDressWaZi, &D::setDressWaZi, "wazi", "", 0},
    };
    // Each row first stores item 3 through its setter, so that the clear item has a number to
    // change: to 1 for "toufa", to 0 for "toushi".
    for (const Row& row : rows) {
        (data->*row.set)(3);
        tapButton(row.button);
        LumoListIconView* clear = icon(0);
        ASSERT_NE(clear, nullptr);
        // Counted once the list is at rest and right before the tap, so that a flight started by
        // the tap would show as a difference.
        const size_t flights = effectChildren();
        ASSERT_TRUE(game->tapNode(clear)) << row.button;
        EXPECT_EQ((data->*row.get)(), row.value) << row.button;
        // At once, without a flight or sparkles.
        EXPECT_EQ(shown(container(row.front)), row.cleared) << row.button;
        EXPECT_EQ(effectChildren(), flights) << row.button;
    }
    EXPECT_EQ(sounds("dress.mp3"), 0u);
    // The rows look at the front containers alone; the back halves of hair and dress have to
    // follow the same number.
    EXPECT_EQ(shown(container("toufa_hou")), "armature toufa_hou1");
    EXPECT_EQ(shown(container("lianyiqun_hou")), "5/1/yifu_hou1.png");
}

TEST_F(DressUpTest, TheLookTravelsBetweenTheMakeUpTableAndTheDressingRoom) {
    start();
    LumoData* data = LumoData::getInstance();
    enter(SCENE_MAKE_UP);
    game->advance(1);
    MakeUpListView* makeUpList = makeUp()->getListView();
    // Hair 3, eye ornament 2 and eyes 4 from the make-up lists.
    for (const auto& [category, index] :
         {std::pair{MAKE_UP_TOUFA, 3}, {MAKE_UP_YANSHI, 2}, {MAKE_UP_YANJING, 4}}) {
        // The list is opened directly instead of through a button. The first wait lets the icons
        // slide in, the second lets the chosen one land before the next list replaces them. Here
        // too the index equals the item's number.
        makeUpList->onAddList(category);
        game->advance(0.7f);
        ASSERT_TRUE(game->tapNode(makeUpList->getIcons().at(index)));
        game->advance(0.7f);
    }
    EXPECT_EQ(shown(eng::EngineHarness::find(makeUp()->getUINode(), "face/yanjing")),
              "4/1/tongkong4.png");

    // Next: the map, then the dressing room with the same look in its own art.
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(3);
    ASSERT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    // The face has been captured by the time the map is reached, which is how the eyes chosen at
    // the table get into the dressing room.
    eng::RenderTarget* face = data->getSaveFace();
    ASSERT_NE(face, nullptr);
    // By handle, not address: a new capture may take the old one's memory.
    const eng::WeakPtr<eng::RenderTarget> firstCapture(face);
    enter(SCENE_DRESS_UP);
    game->advance(1);
    // Hair 3 is a plain picture while hair 5 further down is an armature, so the expected text
    // changes form with the item.
    EXPECT_EQ(shown(container("toufa_qian")), "5/1/toufa_qian3.png");
    EXPECT_EQ(shown(container("yanshi")), "5/1/yanshi2.png");
    // Exactly one child: the captured face takes the place of the layout's own face instead of
    // lying on top of it.
    ASSERT_EQ(container("face")->getChildrenCount(), 1u);
    EXPECT_EQ(container("face")->getChildren().front(), face);

    // Hair 5 here is the make-up table's hair 5 too; the face stays the one captured.
    tapButton("toufa");
    ASSERT_TRUE(game->tapNode(icon(5)));
    game->advance(0.7f);
    EXPECT_EQ(data->getDressTouFa(), 5);
    EXPECT_EQ(shown(container("toufa_qian")), "armature toufa_qian5");
    enter(SCENE_MAP);
    enter(SCENE_MAKE_UP);
    EXPECT_EQ(shown(makeUp()->getUINode()->getChildByName("toufa_qian")), "armature toufa_qian5");
    // The same stored number 2 that showed as "5/1/yanshi2.png" in the dressing room, now in the
    // make-up table's own art.
    EXPECT_EQ(shown(makeUp()->getUINode()->getChildByName("yanshi")), "4/1/zhuangshi2.png");
    EXPECT_EQ(shown(eng::EngineHarness::find(makeUp()->getUINode(), "face/yanjing")),
              "4/1/tongkong4.png");
    enter(SCENE_MAP);
    enter(SCENE_DRESS_UP);
    ASSERT_NE(data->getSaveFace(), nullptr);
    // If the first capture has been freed, its handle is null and the check passes at once. If it
    // is still alive, the saved face must be another object, since leaving the make-up table a
    // second time captures anew.
    EXPECT_TRUE(!firstCapture || data->getSaveFace() != firstCapture.get());
    EXPECT_EQ(container("face")->getChildren().front(), data->getSaveFace());
    EXPECT_EQ(shown(container("toufa_qian")), "armature toufa_qian5");
}

}  // namespace
