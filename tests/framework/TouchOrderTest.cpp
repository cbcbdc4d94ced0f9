// Who gets a touch: pop-up bases first, the drag guard, then the scene graph from the front
// down, with the base view's hit test deciding what a view claims.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUIView.h"
#include "framework/views/LumoUiLayer.h"
#include "framework/views/SUIView.h"
#include "tests/support/GameHarness.h"

namespace {

// Names of the probes that claimed a touch, in order. It is shared by all probes, so a test clears
// it before each tap.
std::vector<std::string> g_claims;

// A view with one 100 x 100 button centred at (340, 512); it claims a touch on the button.
template <class Base>
class Probe : public Base {
  public:
    // The centred anchor puts the button's box at (290, 462)-(390, 562). Making the button the UI
    // node is what lets the tests find it and switch it off. The this-> is required because the
    // base class is a template parameter.
    void onRun() override {
        eng::Node* button = eng::Node::create();
        button->setName("button");
        button->setAnchorPoint({0.5f, 0.5f});
        button->setContentSize({100, 100});
        button->setPosition(340, 512);
        this->addChild(button);
        this->setUINode(button);
    }
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        // A miss returns false and leaves no name, so the touch goes on to the next view in line.
        if (!LumoBaseView::getIsClickNode(this->getUINode(), touch->getLocation()))
            return false;
        g_claims.push_back(this->getName());
        return true;
    }
};
using ScreenProbe = Probe<LumoBaseView>;
using PopupProbe = Probe<SUIView>;
using UIPopupProbe = Probe<LumoUIView>;

template <class T>
T* addProbe(eng::Node* parent, const std::string& name) {
    // The name is set before the probe joins the scene, so it is in place for the first touch. The
    // parent keeps the probe; the returned pointer is for changing it or removing it later.
    T* probe = eng::createView<T>();
    probe->setName(name);
    parent->addChild(probe);
    return probe;
}

class TouchOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        // A map-like scene: the HUD is shown.
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        game->advance(0.1f);
    }
    std::unique_ptr<GameHarness> game;
};

TEST_F(TouchOrder, Table) {
    struct Case {
        const char* what;
        // Builds the case and lists every node it adds, because the loop below removes exactly
        // those. A node left off the list would stay and take touches in the cases that follow.
        std::function<void(std::vector<eng::Node*>&)> setUp;
        std::vector<std::string> claims;
    };
    const eng::Vec2 point(340, 512);
    const Case cases[] = {
        {"the current screen alone",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
         },
         {"screen"}},
        {"a panel on the UI layer is in front of the screen",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             added.push_back(addProbe<ScreenProbe>(LumoUiLayer::getInstance(), "panel"));
         },
         {"panel"}},
        {"a pop-up base wins although it is drawn at the very bottom",
         [](auto& added) {
             // The bottom layer is the worst place for a view that depends on draw order, so a win
             // here shows that pop-up bases are asked ahead of the scene graph.
             added.push_back(addProbe<PopupProbe>(LumoBgLayer::getInstance(), "popup"));
             added.push_back(addProbe<ScreenProbe>(LumoUiLayer::getInstance(), "panel"));
         },
         {"popup"}},
        {"two pop-up bases: the one that entered first",
         [](auto& added) {
             // Two different pop-up bases on one layer share a single order, that of entering. The
             // second is added later and yet does not get the touch.
             added.push_back(addProbe<UIPopupProbe>(LumoUiLayer::getInstance(), "first"));
             added.push_back(addProbe<PopupProbe>(LumoUiLayer::getInstance(), "second"));
         },
         {"first"}},
        {"a view that keeps the default began hook lets the touch through",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             // The base class itself, not a probe: it is in front of the screen but does not
             // override onTouchBegan, so the touch must pass through.
             eng::Node* passive = eng::createView<LumoBaseView>();
             LumoUiLayer::getInstance()->addChild(passive);
             added.push_back(passive);
         },
         {"screen"}},
        {"the HUD is in front of the screen",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             added.push_back(addProbe<ScreenProbe>(LumoButtonLayer::getInstance(), "hud"));
         },
         {"hud"}},
        {"a hidden HUD layer makes its views untappable",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             added.push_back(addProbe<ScreenProbe>(LumoButtonLayer::getInstance(), "hud"));
             // Hides the layer and not the probe, so the hit test has to take the visibility of
             // parents into account. The loop makes the layer visible again.
             LumoButtonLayer::getInstance()->setVisible(false);
         },
         {"screen"}},
        {"a visible button at opacity 0 is switched off",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             auto* panel = addProbe<ScreenProbe>(LumoUiLayer::getInstance(), "panel");
             // The opacity is set on the button, which is the node the hit test is given, and not
             // on the panel around it.
             panel->getUINode()->setOpacity(0);
             added.push_back(panel);
         },
         {"screen"}},
        {"opacity 1 still counts as tappable",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             auto* panel = addProbe<ScreenProbe>(LumoUiLayer::getInstance(), "panel");
             // Sets the limit exactly: opacity 0 is off, and 1 out of 255 is already on.
             panel->getUINode()->setOpacity(1);
             added.push_back(panel);
         },
         {"panel"}},
        {"a drag copy on the effect layer swallows the touch before the HUD and the screen",
         [](auto& added) {
             added.push_back(addProbe<ScreenProbe>(LumoMainLayer::getInstance(), "screen"));
             added.push_back(addProbe<ScreenProbe>(LumoButtonLayer::getInstance(), "hud"));
             // A plain node with no touch handling of its own. The touch is swallowed because of
             // its name and its place on the effect layer, and the expected list is empty since
             // neither probe sees it.
             eng::Node* copy = eng::Node::create();
             copy->setName("drop_view");
             LumoEffectLayer::getInstance()->addChild(copy, 100);
             added.push_back(copy);
         },
         {}},
        {"pop-up bases still come before the drag guard",
         [](auto& added) {
             // The same drag copy as in the case before, but a pop-up base is asked earlier than
             // the guard and so still gets its touch.
             added.push_back(addProbe<PopupProbe>(LumoUiLayer::getInstance(), "popup"));
             eng::Node* copy = eng::Node::create();
             copy->setName("drop_view");
             LumoEffectLayer::getInstance()->addChild(copy, 100);
             added.push_back(copy);
         },
         {"popup"}},
    };

    for (const Case& c : cases) {
        std::vector<eng::Node*> added;
        c.setUp(added);
        // Cleared after the set-up and right before the tap, so the list holds the claims of this
        // case alone.
        g_claims.clear();
        game->tap(point);
        EXPECT_EQ(g_claims, c.claims) << c.what;
        // All cases run in one game, so each has to undo its set-up: its nodes are removed, the
        // HUD layer is shown again, and a few frames pass before the next case.
        for (eng::Node* node : added)
            node->removeFromParent();
        LumoButtonLayer::getInstance()->setVisible(true);
        game->advance(0.05f);
    }
}

// Without a drag copy the guard claims nothing, so the second finger reaches the HUD again.
TEST_F(TouchOrder, DragGuardEndsWithTheDragCopy) {
    addProbe<ScreenProbe>(LumoButtonLayer::getInstance(), "hud");
    eng::Node* copy = eng::Node::create();
    copy->setName("drop_view");
    LumoEffectLayer::getInstance()->addChild(copy, 100);
    g_claims.clear();
    game->tap({340, 512});
    EXPECT_TRUE(g_claims.empty());
    // Removing the copy is all it takes to end the guard; the next tap follows directly and must
    // reach the HUD.
    copy->removeFromParent();
    game->tap({340, 512});
    EXPECT_EQ(g_claims, std::vector<std::string>({"hud"}));
}

// The hit tests themselves, on nodes in the running scene.
TEST_F(TouchOrder, HitTestGeometry) {
    eng::Node* holder = eng::Node::create();
    LumoMainLayer::getInstance()->addChild(holder);
    // The holder's offset and scale make world and local coordinates differ: the box starts at 100
    // + 2 * 10 = 120 on both axes and measures 50 * 2 = 100 by 20 * 2 = 40. A test that forgot the
    // parent would miss nearly every case.
    holder->setPosition(100, 100);
    holder->setScale(2);
    eng::Node* box = eng::Node::create();
    box->setContentSize({50, 20});
    box->setPosition(10, 10);  // anchor (0, 0): world box (120, 120)-(220, 160)
    holder->addChild(box);

    struct Case {
        const char* what;
        std::function<void()> set;
        eng::Vec2 point;
        // For the square test this is the reach from the point to each side, not the full width:
        // at x = 230 a size of 10 reaches back to 220 and touches the box, while at 231 it ends at
        // 221 and misses.
        float size;  // < 0: the point test
        bool hit;
    };
    // Turned 90 degrees clockwise about (120, 120), the box covers (120, 20)-(160, 120), so (130,
    // 90) is inside although it lies below the unturned box. Mirrored, it covers x from 20 to 120,
    // so 110 hits. At parent scale 0 the whole box shrinks to the point (100, 100), and even a
    // touch exactly there must miss.
    const Case cases[] = {
        {"inside", [] {}, {150, 140}, -1, true},
        {"lower-left corner counts", [] {}, {120, 120}, -1, true},
        {"upper-right corner counts", [] {}, {220, 160}, -1, true},
        {"just outside", [] {}, {220.5f, 140}, -1, false},
        {"square of side 0 on the edge", [] {}, {220, 140}, 0, true},
        {"square overlapping from outside", [] {}, {225, 140}, 10, true},
        {"square touching the edge from outside", [] {}, {230, 140}, 10, true},
        {"square clear of the box", [] {}, {231, 140}, 10, false},
        {"hidden node", [&] { box->setVisible(false); }, {150, 140}, -1, false},
        {"opacity 0", [&] { box->setOpacity(0); }, {150, 140}, -1, false},
        {"opacity 0, square test", [&] { box->setOpacity(0); }, {150, 140}, 10, false},
        {"hidden parent", [&] { holder->setVisible(false); }, {150, 140}, -1, false},
        {"parent at scale 0 (a pop-up at the start of its entry)",
         [&] { holder->setScale(0); },
         {100, 100},
         -1,
         false},
        {"rotated 90 degrees clockwise about its origin",
         [&] { box->setRotation(90); },
         {130, 90},
         -1,
         true},
        {"mirrored", [&] { box->setScaleX(-1); }, {110, 140}, -1, true},
    };
    for (const Case& c : cases) {
        c.set();
        // A negative size selects the point test, so 0 still goes to the square test, as the case
        // on the edge needs.
        const bool hit = c.size < 0 ? LumoBaseView::getIsClickNode(box, c.point)
                                    : LumoBaseView::getIsClickNodeRect(box, c.point, c.size);
        EXPECT_EQ(hit, c.hit) << c.what;
        // Puts back everything a case may have changed, since all of them share one box and
        // holder. setScale(1) also undoes the mirroring, and the holder returns to 2, not 1.
        box->setVisible(true);
        box->setOpacity(255);
        box->setRotation(0);
        box->setScale(1);
        holder->setVisible(true);
        holder->setScale(2);
    }
    // A null node is a plain miss in both tests, so a view without a UI node can be asked too.
    EXPECT_FALSE(LumoBaseView::getIsClickNode(nullptr, {0, 0}));
    EXPECT_FALSE(LumoBaseView::getIsClickNodeRect(nullptr, {0, 0}, 10));
}

}  // namespace
