// The tool bar: taps against drags, the special item names, boxes and the hopping hint.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakPtr.h"
#include "framework/toolkit/LumoToolView.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/TestViews.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace toolkit_test {
namespace {

size_t effectsPlayed(GameHarness& game, const std::string& file) {
    return game.audio().countEffects(file);
}

class ToolViewTest : public ToolkitTest {
  protected:
    // The bar hangs on the main layer, so presses sent through the engine can reach it.
    TestToolView* addBar() {
        TestToolView* bar = eng::createView<TestToolView>();
        LumoMainLayer::getInstance()->addChild(bar);
        return bar;
    }
};

// Each row plays one press, its moves and a release on a new bar, then compares the claim, the
// logged clicks, the click sounds and the hook counts.
TEST_F(ToolViewTest, TapAgainstDragAndTheSpecialNames) {
    struct Case {
        const char* what;
        TOOL_DROP_TYPE type;
        bool allowDrag;
        eng::Vec2 press;
        std::vector<eng::Vec2> moves;
        eng::Vec2 release;
        // What touchBegin must return for the press.
        bool claimed;
        const char* click;  // "" for none
        int began, moved, ended;
    };
    // The tap limit is measured per axis from press to release: 150.9 - 100 = 50.9 still taps,
    // while 151 - 100 = 51 and 100 - 49 = 51 do not. With TOOL_DROP_ON_TOUCH the hook is asked at
    // the press, so even a tap has began 1. With TOOL_DROP_ON_MOVE it is asked once the finger is
    // 60 up: 159 - 100 = 59 leaves began at 0, and the release at 140, 40 away, still taps. In the
    // 60 up row the move to 160 starts the drag, and the moves to 200 and 260 make moved 2.
    const Case cases[] = {
        {"a tap", TOOL_DROP_ON_TOUCH, false, {100, 100}, {}, {100, 100}, true, "shuzi", 1, 0, 0},
        {"50.9 units away is still a tap",
         TOOL_DROP_ON_TOUCH,
         false,
         {100, 100},
         {},
         {150.9f, 100},
         true,
         "shuzi",
         1,
         0,
         0},
        {"51 units across is not",
         TOOL_DROP_ON_TOUCH,
         false,
         {100, 100},
         {},
         {151, 100},
         true,
         "",
         1,
         0,
         0},
        {"51 units down is not",
         TOOL_DROP_ON_TOUCH,
         false,
         {100, 100},
         {},
         {100, 49},
         true,
         "",
         1,
         0,
         0},
        {"the path between does not matter",
         TOOL_DROP_ON_TOUCH,
         false,
         {100, 100},
         {{400, 600}, {20, 20}},
         {120, 110},
         true,
         "shuzi",
         1,
         0,
         0},
        {"the shadow's overlap is the item's",
         TOOL_DROP_ON_TOUCH,
         false,
         {100, 62},
         {},
         {100, 62},
         true,
         "shuzi",
         1,
         0,
         0},
        {"noclick lets the item below be hit",
         TOOL_DROP_ON_TOUCH,
         false,
         {300, 100},
         {},
         {300, 100},
         true,
         "jiandao",
         1,
         0,
         0},
        {"noclick alone is not claimed",
         TOOL_DROP_ON_TOUCH,
         false,
         {500, 500},
         {},
         {500, 500},
         false,
         "",
         0,
         0,
         0},
        {"a shadow alone is not claimed",
         TOOL_DROP_ON_TOUCH,
         false,
         {500, 300},
         {},
         {500, 300},
         false,
         "",
         0,
         0,
         0},
        {"bg is claimed but never a tap",
         TOOL_DROP_ON_TOUCH,
         false,
         {500, 100},
         {},
         {500, 100},
         true,
         "",
         1,
         0,
         0},
        {"a drag on touch",
         TOOL_DROP_ON_TOUCH,
         true,
         {100, 100},
         {{200, 300}, {220, 320}},
         {220, 320},
         true,
         "",
         1,
         2,
         1},
        {"on move: sideways never drags",
         TOOL_DROP_ON_MOVE,
         true,
         {100, 100},
         {{300, 100}, {300, 20}},
         {300, 20},
         true,
         "",
         0,
         0,
         0},
        {"on move: 59 up is no drag",
         TOOL_DROP_ON_MOVE,
         true,
         {100, 100},
         {{100, 159}},
         {100, 140},
         true,
         "shuzi",
         0,
         0,
         0},
        {"on move: 60 up drags once",
         TOOL_DROP_ON_MOVE,
         true,
         {100, 100},
         {{100, 160}, {100, 200}, {100, 260}},
         {100, 260},
         true,
         "",
         1,
         2,
         1},
        {"on move: bg never drags",
         TOOL_DROP_ON_MOVE,
         true,
         {500, 100},
         {{500, 300}},
         {500, 100},
         true,
         "",
         0,
         0,
         0},
    };
    // A new id for each row keeps its touch apart from those of earlier rows.
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar starts with all counters at zero and no clicks, so the expected values are
        // totals.
        TestToolView* bar = addBar();
        bar->setDropType(c.type);
        bar->allowDrag = c.allowDrag;
        // The game and its sound record are shared by all rows, so only the difference from this
        // count belongs to the row.
        const size_t clicksBefore = effectsPlayed(*game, "click_btn.mp3");
        // An unclaimed press does not stop the row: its release is still sent, which shows that it
        // triggers no hook and no click.
        EXPECT_EQ(engine().touchBegin(id, c.press), c.claimed);
        for (const eng::Vec2& to : c.moves)
            move(id, to);
        release(id, c.release);
        ++id;
        // An empty click string becomes an empty list, so the list's size, 0 or 1, is also the
        // number of click sounds expected.
        const std::vector<std::string> expected =
            *c.click ? std::vector<std::string>{c.click} : std::vector<std::string>{};
        EXPECT_EQ(bar->clicks, expected);
        EXPECT_EQ(effectsPlayed(*game, "click_btn.mp3") - clicksBefore, expected.size());
        EXPECT_EQ(bar->began, c.began);
        EXPECT_EQ(bar->moved, c.moved);
        EXPECT_EQ(bar->ended, c.ended);
        // Let any copy fly home before the next case.
        game->advance(0.5f);
        EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
        // Without this the old bar would stay on the layer and compete with the next one for the
        // same points.
        bar->removeFromParent();
    }
}

TEST_F(ToolViewTest, ASecondFingerNeitherRestartsNorEndsThePress) {
    TestToolView* bar = addBar();
    bar->allowDrag = false;
    // The first finger on the comb, the second on the scissors: the bar does not claim it.
    press(1, {100, 100});
    // Sent directly because press() drops the claim result that matters here.
    EXPECT_FALSE(engine().touchBegin(2, {300, 100}));
    release(2, {300, 100});
    EXPECT_TRUE(bar->clicks.empty());
    release(1, {100, 100});
    EXPECT_EQ(bar->clicks, std::vector<std::string>{"shuzi"});
    // Still 1, so the second finger never reached the drag hook.
    EXPECT_EQ(bar->began, 1);

    // The first press ends as no tap, far from where it began; the second finger's release on
    // the scissors still taps nothing.
    press(3, {100, 100});
    EXPECT_FALSE(engine().touchBegin(4, {300, 100}));
    // 300 units away on both axes, well past the tap limit.
    release(3, {400, 400});
    release(4, {300, 100});
    // The list still holds only the click from the first half, so neither release added one.
    EXPECT_EQ(bar->clicks, std::vector<std::string>{"shuzi"});
    // Once it is over the bar takes a press again.
    EXPECT_TRUE(engine().tap({300, 100}));
    EXPECT_EQ(bar->clicks, (std::vector<std::string>{"shuzi", "jiandao"}));
}

TEST_F(ToolViewTest, ASecondFingerOnAPagedBarNeitherPansNorTurnsThePage) {
    TestPagedBar* bar = eng::createView<TestPagedBar>();
    LumoMainLayer::getInstance()->addChild(bar);
    game->advance(1);
    eng::Node* pages = bar->getToolNode();
    // Read after a second of game time, so that movement at the start is not mistaken for a pan.
    const float x = pages->getPositionX();
    press(1, {600, 60});
    EXPECT_FALSE(engine().touchBegin(2, {500, 60}));
    // The finger goes 400 units left, and the time that follows gives a wrongly started pan the
    // chance to show.
    engine().touchMove(2, {100, 60});
    game->advance(0.1f);
    EXPECT_EQ(pages->getPositionX(), x);
    release(2, {100, 60});
    release(1, {600, 60});
    game->advance(0.5f);
    // Checked half a second after both releases, so a page turn set off by either finger would
    // have begun to show in the page or the position.
    EXPECT_EQ(bar->getCurrentPage(), 1);
    EXPECT_EQ(pages->getPositionX(), x);
}

TEST_F(ToolViewTest, BoxKeysIncludingNamesTooShortToHoldOne) {
    struct Case {
        const char* name;
        std::optional<std::string> key;
    };
    // The key is what remains after dropping the ending and the one character before it: "box_kai"
    // loses 4 of 7 characters and gives "box", "box_guan" loses 5 of 8. That character need not be
    // an underscore, so "xkai" gives an empty key. An empty key and no key are different results:
    // "kai" and "guan" have nothing before the ending and give nullopt.
    const Case cases[] = {
        {"box_kai", "box"}, {"box_guan", "box"},   {"xkai", ""},           {"xguan", ""},
        {"_kai", ""},       {"kai", std::nullopt}, {"guan", std::nullopt}, {"shuzi", std::nullopt},
        {"", std::nullopt}, {"an", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumoToolView::getHeZiKey(c.name), c.key) << c.name;
}

TEST_F(ToolViewTest, TappingBoxesOpensOneAndClosesTheRest) {
    TestToolView* bar = addBar();
    eng::Node* boxShut = bar->item("g2", "box_guan");
    eng::Node* boxOpen = bar->item("g2", "box_kai");
    eng::Node* boxShadow = bar->item("g2", "yingzi");
    eng::Node* penShut = bar->item("g2", "pen_guan");
    eng::Node* penOpen = bar->item("g2", "pen_kai");
    // Order is box shut, box open, pen shut, pen open, so {true, false, true, false} means that
    // both boxes are closed.
    auto state = [&] {
        return std::vector<bool>{boxShut->isVisible(), boxOpen->isVisible(), penShut->isVisible(),
                                 penOpen->isVisible()};
    };
    using V = std::vector<bool>;

    bar->onDecodeHeZiState(boxShut);
    EXPECT_EQ(state(), (V{false, true, true, false}));
    // The shadow shares the group but its name holds no key, so switching the boxes must leave it
    // alone.
    EXPECT_TRUE(boxShadow->isVisible());
    // Opening the pen box also closes the other one, which the call above had opened.
    bar->onDecodeHeZiState(penShut);
    EXPECT_EQ(state(), (V{true, false, false, true}));
    // Passing the open picture closes its own box, leaving none open.
    bar->onDecodeHeZiState(penOpen);
    EXPECT_EQ(state(), (V{true, false, true, false}));

    // Anything else, a name too short for a key, or nothing: every box closed.
    bar->onDecodeHeZiState(boxShut);
    // These names cover no key ("guan", "kai", "shuzi") and an empty key that matches no box
    // ("xkai").
    for (const char* name : {"guan", "kai", "xkai", "shuzi"}) {
        eng::RefPtr<eng::Node> other(eng::Node::create());
        other->setName(name);
        bar->onDecodeHeZiState(other.get());
        EXPECT_EQ(state(), (V{true, false, true, false})) << name;
        // Opens the box again, so that the next name, and the null call after the loop, has
        // something to close.
        bar->onDecodeHeZiState(boxShut);
    }
    bar->onDecodeHeZiState(nullptr);
    EXPECT_EQ(state(), (V{true, false, true, false}));

    // A tap on a closed box through the bar.
    bar->allowDrag = false;
    // The recording bar only logs the name on a click, so this checks which item is hit and not
    // the box switching.
    EXPECT_TRUE(engine().tap({300, 300}));
    EXPECT_EQ(bar->clicks, std::vector<std::string>{"pen_guan"});
}

TEST_F(ToolViewTest, HoppingHintEndsWithPuttingEverythingBack) {
    TestToolView* bar = addBar();
    eng::Node* comb = bar->item("g1", "shuzi");
    eng::Node* shadow = bar->item("g1", "yingzi");
    // A tint other than white, so that the later check can tell whether the reset restored the
    // colour.
    comb->setColor(eng::Color3B(166, 166, 166));
    bar->onForeverJumpTool("shuzi", false);
    // Checked before any time passes: the shadow is hidden by the call itself and not by a fade.
    EXPECT_EQ(shadow->getOpacity(), 0);
    game->advance(1.25f);
    // The comb rests at y 100, so a greater value means it is caught in mid-hop.
    EXPECT_GT(comb->getPositionY(), 100);

    // The position, colour and shadow are checked without advancing the game, so the reset has to
    // take effect at once.
    bar->onInitTool();
    EXPECT_EQ(comb->getPosition(), eng::Vec2(100, 100));
    EXPECT_EQ(comb->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(shadow->getOpacity(), 255);
    // A hop that was still running would move the comb off its place again during this time.
    game->advance(0.3f);
    EXPECT_EQ(comb->getPosition(), eng::Vec2(100, 100));

    // An unknown name only resets when asked to.
    comb->setOpacity(40);
    bar->onForeverJumpTool("nothing", false);
    // 40 is neither hidden nor full opacity, so it survives only if nothing was reset.
    EXPECT_EQ(comb->getOpacity(), 40);
    bar->onForeverJumpTool("nothing", true);
    EXPECT_EQ(comb->getOpacity(), 255);
    // The reset must also leave no action behind that could change the comb later.
    EXPECT_EQ(comb->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace toolkit_test
