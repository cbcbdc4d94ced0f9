/*
 * Plays simulated touches against a button menu in a running scene and checks which touches it
 * claims and which button's callback runs. MenuScene builds the node tree, collects callback
 * senders in `activated` and counts touches that get past the menu in `reachedBehind`. The
 * parameterized test runs one finger path per MenuCase on a fresh scene, after the case's setup
 * has altered that scene. The remaining tests cover the pictures shown, disabling a held button, a
 * second finger, and leaving and rejoining the scene.
 */
#include "engine/ui/ButtonMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

// A running scene with holder > menu > buttons "a" at (50, 50) and "b" at (55, 50), both 20 x 20
// (b, added later, overlaps a's right part), and "c" at (150, 50). A fixed-priority listener
// behind everything counts the touches that reach it.
struct MenuScene {
    // Declared first, so it is built before the other members and destroyed after them; the
    // constructor and destructor both reach the engine through it.
    EngineHarness harness;
    test::TempDir dir;
    Scene* scene = nullptr;
    Node* holder = nullptr;
    ButtonMenu* menu = nullptr;
    ImageButton* a = nullptr;
    ImageButton* b = nullptr;
    ImageButton* c = nullptr;
    // Names of the buttons whose callbacks ran, in call order, so a test can check both who was
    // activated and how often.
    std::vector<std::string> activated;
    int reachedBehind = 0;
    RefPtr<TouchListener> behind;

    MenuScene() {
        const std::string normal = dir / "normal.png";
        const std::string pressed = dir / "pressed.png";
        test::solidImage(20, 20, Color4B(0, 0, 255, 255)).savePng(normal);
        test::solidImage(20, 20, Color4B(255, 0, 0, 255)).savePng(pressed);
        scene = harness.scene();
        holder = Node::create();
        scene->addChild(holder);
        menu = ButtonMenu::create();
        holder->addChild(menu);
        // The button callback captures `this`, so a MenuScene must stay at the address where it
        // was built; the tests keep it as a local and pass it by reference. The order of the make
        // calls matters too: b comes after a and therefore wins where they overlap.
        const auto make = [&](const char* name, float x) {
            ImageButton* button =
                ImageButton::create(normal, pressed, normal,
                                    [this](ImageButton* s) { activated.push_back(s->getName()); });
            button->setName(name);
            button->setPosition(Vec2(x, 50));
            menu->addChild(button);
            return button;
        };
        a = make("a", 50);
        b = make("b", 55);
        c = make("c", 150);
        behind.reset(TouchListener::create());
        // Returning false leaves the touch unclaimed, so the result of touchBegin still tells
        // whether the menu took it.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBehind;
            return false;
        };
        harness.engine().getTouchDispatcher().addListenerWithFixedPriority(behind.get(), 1);
        harness.advanceFrames(1);  // drains the creations, so the tree owns them
    }
    // The listener's callback writes to this object, so it is taken out of the dispatcher before
    // the members go away.
    ~MenuScene() { harness.engine().getTouchDispatcher().removeListener(behind.get()); }
};

// One touch: began, moves, then ended (or cancelled) at the last point.
struct MenuCase {
    const char* name;
    // Changes the scene before the first touch; null leaves it as built.
    std::function<void(MenuScene&)> setup;
    // Needs at least one point, since the test reads front() and back(). With a single point no
    // move is sent.
    std::vector<Vec2> path;
    bool cancel;
    bool claimed;
    std::vector<std::string> activated;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuRulesTest : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuRulesTest, ClaimsAndActivates) {
    const MenuCase& c = GetParam();
    MenuScene s;
    if (c.setup)
        c.setup(s);
    // One case removes the menu's holder from inside a button callback, which can destroy the
    // menu. The weak pointer shows afterwards whether it may still be asked for its selection.
    WeakPtr<ButtonMenu> menu(s.menu);
    EngineHarness& h = s.harness;
    EXPECT_EQ(h.touchBegin(1, c.path.front()), c.claimed);
    // The listener behind counts began events, so this reads 1 for a touch the menu let through
    // and 0 for one it swallowed.
    EXPECT_EQ(s.reachedBehind, c.claimed ? 0 : 1) << "a claimed touch is swallowed";
    // Point 0 was already used by touchBegin.
    for (size_t i = 1; i < c.path.size(); ++i)
        h.touchMove(1, c.path[i]);
    if (c.cancel) {
        h.touchCancel(1, c.path.back());
    } else {
        h.touchEnd(1, c.path.back());
    }
    // Comparing the whole vector also catches a second activation or one by the wrong button.
    EXPECT_EQ(s.activated, c.activated);
    if (menu) {
        EXPECT_EQ(menu->getSelectedButton(), nullptr);
    }
}

// With 20-unit buttons centred on their positions, a covers x 40 to 60 and b covers 45 to 65. So x
// = 42 hits a alone, 50 hits both and 62 hits b alone.
const Vec2 kOnA(42, 50);
const Vec2 kOnBoth(50, 50);
const Vec2 kOnB(62, 50);
const Vec2 kOnC(150, 50);
const Vec2 kOff(100, 100);

// The cases fall into three groups. The overlap cases settle which button takes a touch at x = 50:
// the later sibling, unless z order or visibility says otherwise. The miss, hidden and disabled
// cases must leave the touch unclaimed. The move cases show that the button under the finger at
// release is the one activated, even if the touch began on another.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRulesTest,
    testing::Values(MenuCase{"Tap", nullptr, {kOnA}, false, true, {"a"}},
                    MenuCase{"OverlapGoesToLaterSibling", nullptr, {kOnBoth}, false, true, {"b"}},
                    MenuCase{"OverlapGoesToHigherZ",
                             [](MenuScene& s) { s.a->setLocalZOrder(1); },
                             {kOnBoth},
                             false,
                             true,
                             {"a"}},
                    MenuCase{"HiddenFrontButtonLetsTheOneBelowTakeIt",
                             [](MenuScene& s) { s.b->setVisible(false); },
                             {kOnBoth},
                             false,
                             true,
                             {"a"}},
                    MenuCase{"Miss", nullptr, {kOff}, false, false, {}},
                    MenuCase{"HiddenAncestor",
                             [](MenuScene& s) { s.holder->setVisible(false); },
                             {kOnA},
                             false,
                             false,
                             {}},
                    MenuCase{"HiddenMenu",
                             [](MenuScene& s) { s.menu->setVisible(false); },
                             {kOnA},
                             false,
                             false,
                             {}},
                    MenuCase{"DisabledButton",
                             [](MenuScene& s) { s.c->setEnabled(false); },
                             {kOnC},
                             false,
                             false,
                             {}},
                    MenuCase{"EndsOff", nullptr, {kOnA, kOff}, false, true, {}},
                    MenuCase{"MovedOffAndBack", nullptr, {kOnA, kOff, kOnA}, false, true, {"a"}},
                    MenuCase{"MovedToAnotherButton", nullptr, {kOnA, kOnB}, false, true, {"b"}},
                    MenuCase{"MovedOntoADisabledButton",
                             [](MenuScene& s) { s.c->setEnabled(false); },
                             {kOnA, kOnC},
                             false,
                             true,
                             {}},
                    MenuCase{"Cancel", nullptr, {kOnA}, true, true, {}},
                    MenuCase{"CallbackRemovesTheMenu",
                             [](MenuScene& s) {
                                 // Replaces the recording callback set by MenuScene. The name is
                                 // stored before the holder is removed, because the removal may
                                 // free the sender along with the rest of the menu.
                                 s.a->setCallback([&s](ImageButton* sender) {
                                     s.activated.push_back(sender->getName());
                                     s.holder->removeFromParent();
                                 });
                             },
                             {kOnA},
                             false,
                             true,
                             {"a"}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Follows a's picture through a touch: pressed while the finger is on it, normal again as soon as
// the finger slides off, before any release. Disabling the button then switches the picture
// without a touch.
TEST(ButtonMenuTest, SelectionShowsThePressedPicture) {
    MenuScene s;
    EngineHarness& h = s.harness;
    ASSERT_TRUE(h.touchBegin(1, kOnA));
    EXPECT_TRUE(s.a->isSelected());
    EXPECT_EQ(s.a->getShownImage(), s.a->getPressedImage());
    h.touchMove(1, kOff);
    EXPECT_FALSE(s.a->isSelected());
    EXPECT_EQ(s.a->getShownImage(), s.a->getNormalImage());
    h.touchEnd(1, kOff);

    s.a->setEnabled(false);
    EXPECT_EQ(s.a->getShownImage(), s.a->getDisabledImage());
}

// Button a was enabled when the touch began, so this passes only if the menu or button takes
// account of a change made during the hold.
TEST(ButtonMenuTest, ButtonDisabledWhileHeldDoesNotActivate) {
    MenuScene s;
    EngineHarness& h = s.harness;
    ASSERT_TRUE(h.touchBegin(1, kOnA));
    s.a->setEnabled(false);
    h.touchEnd(1, kOnA);
    EXPECT_TRUE(s.activated.empty());
}

// While one finger holds a button, a second one is not claimed.
TEST(ButtonMenuTest, TracksOneTouchAtATime) {
    MenuScene s;
    EngineHarness& h = s.harness;
    ASSERT_TRUE(h.touchBegin(1, kOnA));
    // Button c is enabled and would take this touch on its own, so the refusal comes from finger 1
    // still holding a.
    EXPECT_FALSE(h.touchBegin(2, kOnC));
    // The end of the refused touch must neither activate c nor release finger 1's hold on a; the
    // final check covers both.
    h.touchEnd(2, kOnC);
    h.touchEnd(1, kOnA);
    EXPECT_EQ(s.activated, std::vector<std::string>{"a"});
}

// The listener follows the menu in and out of the running scene.
TEST(ButtonMenuTest, ListensOnlyWhileInTheScene) {
    MenuScene s;
    EngineHarness& h = s.harness;
    // Removing the holder drops the tree's reference. This one keeps the holder and its menu alive
    // so that they can be added back.
    RefPtr<Node> keep(s.holder);
    s.holder->removeFromParent();
    EXPECT_FALSE(h.touchBegin(1, kOnA));
    h.touchEnd(1, kOnA);
    s.scene->addChild(s.holder);
    // No frame is advanced after addChild, so the menu has to be listening as soon as it is back
    // in the scene.
    EXPECT_TRUE(h.touchBegin(2, kOnA));
    h.touchEnd(2, kOnA);
    EXPECT_EQ(s.activated, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace eng
