// The station kit: marker groups, the step machine, the tool table, the picker and the blink,
// driven through a small station and its bar the way the stations use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/toolkit/EyeBlink.h"
#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/Marker.h"
#include "framework/toolkit/Picker.h"
#include "framework/toolkit/StepMachine.h"
#include "framework/toolkit/ToolTable.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/ToolkitFixture.h"
#include "tests/support/StationDriver.h"

namespace toolkit_test {
namespace {

// The order of the values matters: enter accepts only a greater number than the current step.
// KIT_STEP_DONE has a tool row but no step row, so here it serves just for lookups.
enum KIT_STEP : int {
    KIT_STEP_START = 0,
    KIT_STEP_STOVE = 1,
    KIT_STEP_LADLE = 2,
    KIT_STEP_QUIET = 3,
    KIT_STEP_DONE = 4,
};

class KitBar : public LumoToolView {
  public:
    // The tool table and the picker are built with the bar, before its layout exists; items can be
    // hidden only after addLayout has supplied the nodes.
    void onRun() override {
        addLayout("toolkit/kitbar.csb", ALIGN_NONE, SCALE_NONE);
        Picker::hideItems(robes.group());
    }
    // A row gives the tool's name, the steps it serves, its picture and the offset of its tip in
    // shares of the copy's size. One tool may serve several steps, and a row without a light
    // setting hops when lit.
    ToolTable tools{*this,
                    "tool/tool1",
                    {{"pentou", {KIT_STEP_STOVE}, "tool.png", {-0.5f, 0.5f}},
                     {"maojin", {KIT_STEP_LADLE, KIT_STEP_QUIET}, "tool.png", {0.25f, -1}},
                     {"shuzi_da", {KIT_STEP_DONE}, "tool.png", {0, 0}, ToolLight::Wobble}}};
    Picker robes{*this, {"tool/tool2", "yifu", "yifu_ui", "sure", true, true}};
};

// A station on the kit: a tap on the stove, then a drag of the ladle over the stones.
class KitStation : public LumoBaseView {
  public:
    // setTools needs the address of the bar's table, so the bar is made first. Through it,
    // entering a step lights the tool named in that step's row.
    void onRun() override {
        addLayout("toolkit/station.csb", ALIGN_NONE, SCALE_NONE);
        bar = eng::createView<KitBar>();
        addChild(bar);
        steps.setTools(&bar->tools);
    }
    // The stove tap moves to the next step at once. A touch that hits nothing wanted in the
    // current step is refused, so a tap before KIT_STEP_STOVE is lost.
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        const eng::Vec2 at = touch->getLocation();
        if (steps.current() == KIT_STEP_STOVE && getIsClickNode(findUINode("luzi/luzi"), at)) {
            steps.enter(KIT_STEP_LADLE);
            return true;
        }
        return steps.current() == KIT_STEP_LADLE && getIsClickNode(findUINode("shuitong/shao"), at);
    }
    // Several moves can fall on the stones during one drag. The repeats change nothing, because
    // enter refuses a step that is already current and the opacity is 0 by then.
    void onTouchMoved(eng::Touch* touch, eng::Event*) override {
        if (getIsClickNode(findUINode("luzi/shitou"), touch->getLocation())) {
            findUINode("shuitong/shao")->setOpacity(0);
            steps.enter(KIT_STEP_QUIET);
        }
    }

    KitBar* bar = nullptr;
    std::vector<int> entered;
    // A row holds the step, the hint, the nodes the hint points at and the tool to light. A tap
    // hint takes one node, a drag hint the start and the goal.
    StepMachine steps{*this,
                      {{KIT_STEP_STOVE, StepHint::Tap, {"luzi/shitou"}, "pentou"},
                       {KIT_STEP_LADLE, StepHint::Drag, {"shuitong/shao", "luzi/shitou"}, "maojin"},
                       {KIT_STEP_QUIET, StepHint::None, {}, ""}},
                      [this](int step) { entered.push_back(step); }};
};

class StationKitTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        station = eng::createView<KitStation>();
        LumoMainLayer::getInstance()->addChild(station);
    }
    eng::Node* ui(const std::string& path) { return station->findUINode(path); }
    eng::Node* bar(const std::string& path) { return station->bar->findUINode(path); }
    eng::Node* hand(const char* name) {
        return LumoEffectLayer::getInstance()->getChildByName(name);
    }
    int sparkles() { return game->audio().countEffects("dress.mp3"); }

    KitStation* station = nullptr;
};

TEST(MarkerGroups, EveryAnyAndFirstChild) {
    eng::RefPtr<eng::Node> group(eng::Node::create());
    eng::RefPtr<eng::Node> empty(eng::Node::create());
    const uint8_t opacities[] = {Marker::kAbsent, Marker::kDone, Marker::kTouched};
    for (int i = 0; i < 3; ++i) {
        eng::Node* child = eng::Node::create();
        child->setName(i == 2 ? "flag" : "drop");
        child->setTag(i);
        child->setOpacity(opacities[i]);
        group->addChild(child);
    }
    struct Case {
        const char* what;
        const eng::Node* group;
        Marker::Test test;
        bool every, any;
    };
    // The absent child fails a test above kAbsent but passes one above 0, so kAbsent itself is not
    // 0 and the comparison is strict.
    const Case cases[] = {
        {"above absent", group.get(), Marker::opacityAbove(Marker::kAbsent), false, true},
        {"above 0", group.get(), Marker::opacityAbove(0), true, true},
        {"is done", group.get(), Marker::opacityIs(Marker::kDone), false, true},
        {"below placeholder", group.get(), Marker::opacityBelow(Marker::kPlaceholder), false, true},
        {"is placeholder", group.get(), Marker::opacityIs(Marker::kPlaceholder), false, false},
        // A group without children is complete at once; a missing one never is.
        {"empty group", empty.get(), Marker::opacityIs(Marker::kDone), true, false},
        {"missing group", nullptr, Marker::opacityAbove(0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Marker::everyChild(c.group, c.test), c.every) << c.what;
        EXPECT_EQ(Marker::anyChild(c.group, c.test), c.any) << c.what;
    }
    EXPECT_EQ(Marker::firstChild(group.get(), Marker::opacityAbove(Marker::kAbsent)),
              group->getChildren()[1]);
    EXPECT_EQ(Marker::firstChild(group.get(), "flag", 2), group->getChildren()[2]);
    EXPECT_EQ(Marker::firstChild(group.get(), "drop", 2), nullptr);  // name and tag both count
    EXPECT_EQ(Marker::firstChild(nullptr, "drop", 0), nullptr);
}

TEST_F(StationKitTest, StepsMoveOnlyForwardAndApplyTheirRowsBeforeTheStationsOwnPart) {
    EXPECT_TRUE(station->steps.enter(KIT_STEP_STOVE));
    ASSERT_NE(hand("click_head"), nullptr);
    EXPECT_EQ(hand("move_head"), nullptr);
    EXPECT_EQ(bar("tool/tool1/pentou")->getColor(), Marker::kWhite);
    EXPECT_EQ(bar("tool/tool1/maojin")->getColor(), Marker::kGrey);
    EXPECT_EQ(sparkles(), 1);

    // The same step again and an earlier one: nothing shown again, the station not told.
    LumoHeadManager::getInstance()->removeClickHead();
    // The hand was just taken away, so it would come back if a refused step still applied its row,
    // and the sparkle count would pass 1.
    EXPECT_FALSE(station->steps.enter(KIT_STEP_STOVE));
    EXPECT_FALSE(station->steps.enter(KIT_STEP_START));
    EXPECT_EQ(hand("click_head"), nullptr);
    EXPECT_EQ(sparkles(), 1);
    EXPECT_EQ(station->entered, std::vector<int>({KIT_STEP_STOVE}));

    EXPECT_TRUE(station->steps.enter(KIT_STEP_LADLE));
    EXPECT_NE(hand("move_head"), nullptr);
    EXPECT_EQ(bar("tool/tool1/pentou")->getColor(), Marker::kGrey);
    EXPECT_EQ(bar("tool/tool1/maojin")->getColor(), Marker::kWhite);

    // An empty tool greys the bar; a step without a row is stored and handed on only.
    EXPECT_TRUE(station->steps.enter(KIT_STEP_QUIET));
    // The tool table lists this tool for KIT_STEP_QUIET as well, yet it turns grey: the tool named
    // in the step's row decides the lighting, not the table's step list.
    EXPECT_EQ(bar("tool/tool1/maojin")->getColor(), Marker::kGrey);
    // 7 lies past the last KIT_STEP value and still counts as a step forward, because the machine
    // goes by the number alone.
    EXPECT_TRUE(station->steps.enter(7));
    EXPECT_EQ(station->steps.current(), 7);
    EXPECT_EQ(station->entered,
              std::vector<int>({KIT_STEP_STOVE, KIT_STEP_LADLE, KIT_STEP_QUIET, 7}));
}

TEST_F(StationKitTest, AStationPlaysAsATableOfRows) {
    using Act = StationDriver::Act;
    StationDriver driver(*game, [this] { return station->getUINode(); });
    station->runAfter(1.5f, [this] { station->steps.enter(KIT_STEP_STOVE); });
    // The first step comes at 1.5 s. After 1.4 s the tap is too early and the step stays 0; 0.2 s
    // more passes the mark, and the same tap is then taken.
    driver.play({{Act::Wait, "", "", 1.4f, 0, {}},
                 {Act::Tap, "luzi/luzi", "", 0, 0, {}},  // before the first step: not taken
                 {Act::Wait, "", "", 0.2f, KIT_STEP_STOVE, {}},
                 {Act::Tap, "luzi/luzi", "", 0, KIT_STEP_LADLE, {}},
                 {Act::Drag,
                  "shuitong/shao",
                  "luzi/shitou",
                  0.5f,
                  KIT_STEP_QUIET,
                  {{"shuitong/shao", 0, true}}}},
                [this] { return station->steps.current(); });
    EXPECT_EQ(station->entered, std::vector<int>({KIT_STEP_STOVE, KIT_STEP_LADLE, KIT_STEP_QUIET}));
}

TEST_F(StationKitTest, LightingHopsOrWobblesTheStepsToolAndGreysTheRest) {
    KitBar* kit = station->bar;
    kit->tools.light("shuzi_da");
    eng::Node* comb = bar("tool/tool1/shuzi_da");
    EXPECT_EQ(comb->getColor(), Marker::kWhite);
    EXPECT_EQ(sparkles(), 0);  // the wobble has no sparkles
    game->advance(0.3f);
    // The comb is at one end of its swing after 0.3 s and at the other after 0.6 s, so the two
    // checks fall on the extremes.
    EXPECT_NEAR(comb->getRotation(), ToolTable::kWobbleAngle, 0.5f);
    game->advance(0.3f);
    EXPECT_NEAR(comb->getRotation(), -ToolTable::kWobbleAngle, 0.5f);

    // The next lighting puts the comb back upright and still, and hops the shower.
    kit->tools.light("pentou");
    // No time passes after the new lighting, so the upright angle must be set at once; otherwise
    // the comb would stay tilted near -kWobbleAngle.
    EXPECT_EQ(comb->getRotation(), 0);
    EXPECT_EQ(comb->getColor(), Marker::kGrey);
    EXPECT_EQ(sparkles(), 1);
    eng::Node* shower = bar("tool/tool1/pentou");
    const float restY = shower->getPositionY();
    game->advance(0.25f);
    EXPECT_GT(shower->getPositionY(), restY);

    kit->tools.light("");
    for (eng::Node* item : bar("tool/tool1")->getChildren())
        EXPECT_EQ(item->getColor(), Marker::kGrey) << item->getName();
}

TEST_F(StationKitTest, ToolRowsAreFoundByStepAndNameAndTheTipScalesWithTheCopy) {
    const ToolTable& tools = station->bar->tools;
    EXPECT_EQ(tools.find(KIT_STEP_LADLE, "maojin"), &tools.rows()[1]);
    EXPECT_EQ(tools.find(KIT_STEP_QUIET, "maojin"), &tools.rows()[1]);
    EXPECT_EQ(tools.find(KIT_STEP_STOVE, "maojin"), nullptr);  // not its step
    EXPECT_EQ(tools.find(KIT_STEP_STOVE, static_cast<const eng::Node*>(nullptr)), nullptr);
    EXPECT_EQ(tools.nameFor(KIT_STEP_DONE), "shuzi_da");
    EXPECT_EQ(tools.nameFor(9), "");

    eng::RefPtr<eng::Node> copy(eng::Node::create());
    copy->setContentSize({80, 40});
    copy->setScale(2, 0.5f);
    const eng::Vec2 tip = ToolTable::tip(tools.rows()[1], {100, 100}, copy.get());
    // The offset is size times tip share times scale: x is 100 + 80 * 0.25 * 2 = 140 and y is 100
    // - 40 * 1 * 0.5 = 80.
    EXPECT_FLOAT_EQ(tip.x, 100 + 80 * 0.25f * 2);
    EXPECT_FLOAT_EQ(tip.y, 100 - 40 * 0.5f);
    const eng::Vec2 bare = ToolTable::tip(tools.rows()[1], {100, 100}, nullptr);
    EXPECT_FLOAT_EQ(bare.x, 100);
    // A slanted tip takes part of its x from the copy's height.
    ToolRow slanted = tools.rows()[1];
    // The added part is 40 * 0.5 * -0.5 = -10, using the scaled height, so x goes from 140 to 130.
    // The row is a copy, and the bar's table stays as it was.
    slanted.tipXFromHeight = -0.5f;
    EXPECT_FLOAT_EQ(ToolTable::tip(slanted, {100, 100}, copy.get()).x,
                    100 + 80 * 0.25f * 2 - 40 * 0.5f * 0.5f);
}

TEST_F(StationKitTest, PickerSlidesInOpensChoosesConfirmsOnceAndLeaves) {
    Picker& robes = station->bar->robes;
    eng::Node* button = bar("tool/tool2/yifu");
    // Kept before enter, which puts the button 680 to the right and then slides it back to this
    // place.
    const eng::Vec2 place = button->getPosition();
    robes.enter();
    EXPECT_TRUE(button->isVisible());
    EXPECT_FLOAT_EQ(button->getPositionX(), place.x + 680);
    game->advance(Picker::kMove + 0.05f);
    EXPECT_NEAR(button->getPositionX(), place.x, 0.5f);
    EXPECT_NE(hand("click_head"), nullptr);

    robes.openItems();
    EXPECT_EQ(hand("click_head"), nullptr);
    EXPECT_FLOAT_EQ(button->getScale(), 1);  // settled: the pulse stopped
    eng::Node* second = bar("tool/tool2")->getChildren()[2];
    ASSERT_TRUE(robes.isItem(second));
    EXPECT_TRUE(second->isVisible());
    EXPECT_NEAR(second->getPositionX(), place.x, 0.5f);  // flies out of the button
    game->advance(Picker::kMove + 0.05f);
    EXPECT_NEAR(second->getPositionX(), 250, 0.5f);
    EXPECT_FALSE(robes.isItem(button));
    EXPECT_TRUE(robes.isButton(button));

    eng::Node* first = bar("tool/tool2")->getChildren()[1];
    // choose returns the item's number, which is here its index among the children. The latest
    // choice turns grey and the one before it white again.
    EXPECT_EQ(robes.choose(first), 1);
    EXPECT_EQ(robes.choose(second), 2);
    EXPECT_EQ(first->getColor(), Marker::kWhite);
    EXPECT_EQ(second->getColor(), Marker::kGrey);

    EXPECT_FALSE(robes.sure()->isVisible());
    // Confirming twice must act once: a second run would raise the sparkle count to 2.
    robes.confirm();
    robes.confirm();
    EXPECT_TRUE(robes.sure()->isVisible());
    EXPECT_TRUE(robes.isSure(robes.sure()));
    EXPECT_EQ(sparkles(), 1);

    EXPECT_FALSE(robes.hasLeft());
    robes.leave();
    // hasLeft turns true with the call to leave, before the slide down has run; it does not tell
    // whether the group is still on screen.
    EXPECT_TRUE(robes.hasLeft());
    game->advance(Picker::kMove + 0.05f);
    EXPECT_NEAR(robes.group()->getPositionY(), -300, 0.5f);
    EXPECT_TRUE(robes.group()->isVisible());
    EXPECT_TRUE(robes.hasLeft());
}

TEST_F(StationKitTest, APickerHiddenOnExitIsGoneOnceItHasLeft) {
    PickerSetup setup{"tool/tool2", "yifu", "yifu_ui"};
    setup.hideOnExit = true;
    Picker robes(*station->bar, setup);
    robes.leave();
    game->advance(Picker::kMove / 2);
    EXPECT_TRUE(robes.group()->isVisible());  // seen on its way out
    robes.leave();                            // the running exit is kept
    // Had the second leave restarted the slide, it would need until 1.5 * kMove and the group
    // would still be visible here.
    game->advance(Picker::kMove / 2 + 0.05f);
    EXPECT_FALSE(robes.group()->isVisible());
    EXPECT_EQ(robes.group()->getPosition(), eng::Vec2(0, -300));
    EXPECT_TRUE(robes.hasLeft());
}

TEST_F(StationKitTest, EnteringASceneWithoutTheOverlayGivesItsScreenAtOnce) {
    LumoBaseView* map = enterScene<LumoBaseView>(*game, SCENE_MAP);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getParent(), LumoMainLayer::getInstance());
    // The result is null when the scene's screen is not of the requested class, so a caller must
    // check it.
    EXPECT_EQ(enterScene<KitStation>(*game, SCENE_HOME), nullptr);  // not that kind of screen
}

TEST_F(StationKitTest, EyeIsOpenTwoSecondsAndClosedATenth) {
    eng::Node* lid = ui("ren/yanpi");
    eng::Node* eye = ui("ren/yanjing");
    EyeBlink::start(lid, eye);
    EXPECT_FALSE(lid->isVisible());
    // Open for 2 s and closed for 0.1 s gives a cycle of 2.1 s. The checks fall at 1.95, 2.05 and
    // 2.15 s, on either side of both changes.
    game->advance(1.95f);
    EXPECT_FALSE(lid->isVisible());
    EXPECT_TRUE(eye->isVisible());
    game->advance(0.1f);
    EXPECT_TRUE(lid->isVisible());
    EXPECT_FALSE(eye->isVisible());
    game->advance(0.1f);
    EXPECT_FALSE(lid->isVisible());
    EXPECT_TRUE(eye->isVisible());
    // The loop goes on for as long as the lid exists.
    game->advance(2.0f);
    // The time is now 4.15 s, inside the second closing, which runs from 4.1 to 4.2 s.
    EXPECT_TRUE(lid->isVisible());
}

}  // namespace
}  // namespace toolkit_test
