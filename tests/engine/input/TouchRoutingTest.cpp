/*
 * Sends touches and keys through the dispatcher to a small scene tree and checks who is asked, who
 * claims and who hears the rest. Each listener appends its name to began, moved, ended or
 * cancelled, and claims a touch if its name is in claims at that moment. Fixed priorities below
 * zero come first in ascending order, then node listeners from front to back, then the positive
 * ones. Tests steer this by filling claims, setting swallow flags or placing a function in
 * onBegan, which runs in the middle of a dispatch.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

// A tree with listeners everywhere:
//   scene
//     layerA (z 0)      a1 (z 0)
//     layerB (z 0)      b1 (z -1), b2 (z 0)
// plus fixed priorities -3, -4 (registered in that order) and +1.
class TouchRouting : public ::testing::Test {
  public:
    // The table test calls this again for each case, so it must work on a scene that has just been
    // emptied.
    void SetUp() override {
        Scene* scene = harness.scene();
        layerA = add(scene, "layerA", 0);
        a1 = add(layerA, "a1", 0);
        layerB = add(scene, "layerB", 0);
        b1 = add(layerB, "b1", -1);
        b2 = add(layerB, "b2", 0);
        fixed("-3", -3);
        fixed("-4", -4);
        fixed("+1", 1);
    }

    Node* add(Node* parent, const std::string& name, int z) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        listen(name, node, 0);
        return node;
    }
    void fixed(const std::string& name, int priority) { listen(name, nullptr, priority); }

    // A node makes the listener follow the scene order and priority is then ignored. Without a
    // node, priority alone decides.
    TouchListener* listen(const std::string& name, Node* node, int priority) {
        TouchListener* l = TouchListener::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            began.push_back(name);
            // The hook runs before claims is read, so it can change the listeners, the tree or
            // even this listener's own claim.
            if (onBegan.count(name))
                onBegan[name]();
            return claims.count(name) > 0;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { moved.push_back(name); };
        l->onTouchEnded = [this, name](Touch*, Event*) { ended.push_back(name); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { cancelled.push_back(name); };
        if (node) {
            dispatcher().addListenerWithSceneGraphPriority(l, node);
        } else {
            dispatcher().addListenerWithFixedPriority(l, priority);
        }
        listeners[name] = l;
        return l;
    }
    TouchDispatcher& dispatcher() { return Engine::getInstance().getTouchDispatcher(); }
    void clear() {
        began.clear();
        moved.clear();
        ended.clear();
        cancelled.clear();
    }
    using Names = std::vector<std::string>;

    EngineHarness harness;
    Node *layerA = nullptr, *a1 = nullptr, *layerB = nullptr, *b1 = nullptr, *b2 = nullptr;
    // Plain pointers that own nothing. An entry may outlive its listener once that has been
    // removed from the dispatcher or its node has gone.
    std::map<std::string, TouchListener*> listeners;
    std::set<std::string> claims;
    std::map<std::string, std::function<void()>> onBegan;
    Names began, moved, ended, cancelled;
};

TEST_F(TouchRouting, OrderClaimsAndSwallowing) {
    struct Case {
        std::string name;
        std::set<std::string> claims;
        std::set<std::string> swallow;
        std::function<void(TouchRouting&)> setUp;
        Names began;
        Names ended;
    };
    // In the first row -4 precedes -3 although it was registered later. Child b2 is drawn over
    // layerB and is asked before it, while b1 with z -1 lies behind its parent and is asked after
    // it. layerB comes before layerA because it was added later at the same z.
    const std::vector<Case> cases = {
        {"nobody claims: everyone asked, fixed negative ascending, front-most first, fixed "
         "positive",
         {},
         {},
         nullptr,
         {"-4", "-3", "b2", "layerB", "b1", "a1", "layerA", "+1"},
         {}},
        {"a swallowing claim ends the dispatch", {"-3"}, {"-3"}, nullptr, {"-4", "-3"}, {"-3"}},
        {"claims without swallowing let the touch go on",
         {"b2", "a1"},
         {"a1"},
         nullptr,
         {"-4", "-3", "b2", "layerB", "b1", "a1"},
         {"b2", "a1"}},
        {"a paused node is not asked, its children are",
         {},
         {},
         [](TouchRouting& t) { t.layerB->pause(); },
         {"-4", "-3", "b2", "b1", "a1", "layerA", "+1"},
         {}},
        {"visibility is not a filter",
         {"b2"},
         {"b2"},
         [](TouchRouting& t) { t.layerB->setVisible(false); },
         {"-4", "-3", "b2"},
         {"b2"}},
        {"z lifts a node over later siblings",
         {},
         {},
         [](TouchRouting& t) { t.layerA->setLocalZOrder(5); },
         {"-4", "-3", "a1", "layerA", "b2", "layerB", "b1", "+1"},
         {}},
        {"a node out of the running scene is not asked",
         {},
         {},
         [](TouchRouting& t) {
             t.b2->retain();
             t.b2->removeFromParentAndCleanup(false);
         },
         {"-4", "-3", "layerB", "b1", "a1", "layerA", "+1"},
         {}},
        {"a disabled listener is not asked",
         {"+1"},
         {},
         [](TouchRouting& t) { t.listeners["-4"]->setEnabled(false); },
         {"-3", "b2", "layerB", "b1", "a1", "layerA", "+1"},
         {"+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree and fresh fixed listeners per case.
        for (const char* f : {"-3", "-4", "+1"})
            dispatcher().removeListener(listeners[f]);
        // Removing the nodes takes their listeners along. The fixed ones belong to no node, which
        // is why they are removed by hand above.
        harness.scene()->removeAllChildren();
        // The old pointers must go before the loop below sets swallow flags on whatever the map
        // holds.
        listeners.clear();
        SetUp();
        for (auto& [name, l] : listeners)
            l->setSwallowTouches(c.swallow.count(name) > 0);
        claims = c.claims;
        if (c.setUp)
            c.setUp(*this);
        // The vectors still hold the names from the case before.
        clear();
        const bool claimed = harness.tap({10, 10});
        EXPECT_EQ(began, c.began);
        EXPECT_EQ(ended, c.ended);
        // Each claimer hears the end of the tap, so a touch was claimed exactly when ended is not
        // empty.
        EXPECT_EQ(claimed, !c.ended.empty());
    }
}

TEST_F(TouchRouting, MovedEndedAndCancelledGoToClaimersOnly) {
    claims = {"b1", "a1"};
    harness.touchBegin(1, {0, 0});
    harness.touchMove(1, {5, 5});
    harness.touchEnd(1, {6, 6});
    // Neither listener swallows, so both claim the touch and hear it in the order in which they
    // were asked.
    EXPECT_EQ(moved, (Names{"b1", "a1"}));
    EXPECT_EQ(ended, (Names{"b1", "a1"}));
    clear();
    harness.touchBegin(2, {0, 0});
    harness.touchCancel(2, {0, 0});
    EXPECT_EQ(cancelled, (Names{"b1", "a1"}));
    EXPECT_TRUE(ended.empty());
    // The id is free after the end: later moves go nowhere.
    harness.touchMove(2, {1, 1});
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
}

TEST_F(TouchRouting, ClaimSurvivesTheClaimersRemovalButItHearsNothingMore) {
    claims = {"b2"};
    listeners["b2"]->setSwallowTouches(true);
    harness.touchBegin(1, {0, 0});
    b2->removeFromParent();
    harness.touchMove(1, {1, 1});
    harness.touchEnd(1, {1, 1});
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(ended.empty());  // nobody else inherits the touch
}

TEST_F(TouchRouting, ListenerRemovedByAnEarlierOneIsNotAsked) {
    // b2 comes later in the same dispatch, so the dispatcher has to check that a listener is still
    // registered just before asking it.
    onBegan["-4"] = [this] { dispatcher().removeListener(listeners["b2"]); };
    harness.tap({0, 0});
    EXPECT_EQ(began, (Names{"-4", "-3", "layerB", "b1", "a1", "layerA", "+1"}));
}

TEST_F(TouchRouting, ListenersAddedDuringADispatchWaitForTheNextTouch) {
    bool added = false;
    // The hook runs again on the second tap, and without the flag it would add another pair of
    // listeners.
    onBegan["-4"] = [this, &added] {
        if (added)
            return;
        added = true;
        listen("-9", nullptr, -9);
        add(layerB, "late", 0);
    };
    harness.tap({0, 0});
    // Three fixed listeners and five nodes, the same as before the hook added two more.
    EXPECT_EQ(began.size(), 8u);
    clear();
    harness.tap({0, 0});
    // late has the same z as b2 but was added after it, so it lies in front and is asked first.
    EXPECT_EQ(began, (Names{"-9", "-4", "-3", "late", "b2", "layerB", "b1", "a1", "layerA", "+1"}));
}

TEST_F(TouchRouting, DialogDestroyingItselfInItsBeganHookIsSafe) {
    harness.advanceFrames(1);  // the tree alone owns the nodes now
    WeakPtr<Node> dialog = b2;
    claims = {"b2"};
    listeners["b2"]->setSwallowTouches(true);
    onBegan["b2"] = [this, &dialog] {
        b2->removeFromParent();
        // Still usable until the hook returns.
        ASSERT_TRUE(dialog);
        dialog->setName("closing");
    };
    // The claim counts although the claimer left the tree in its own hook.
    EXPECT_TRUE(harness.tap({0, 0}));
    // The dispatch holds the node only while it runs, so afterwards nothing keeps it alive.
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(ended.empty());
}

TEST_F(TouchRouting, SimultaneousTouchesHaveIndependentClaims) {
    claims = {"a1"};
    listeners["a1"]->setSwallowTouches(true);
    harness.touchBegin(1, {0, 0});
    // claims is read when a touch begins, so touch 1 stays with a1 and only touch 2 goes to b2.
    claims = {"b2"};
    listeners["b2"]->setSwallowTouches(true);
    harness.touchBegin(2, {0, 0});
    clear();
    harness.touchMove(2, {3, 3});
    harness.touchEnd(1, {0, 0});
    EXPECT_EQ(moved, (Names{"b2"}));
    EXPECT_EQ(ended, (Names{"a1"}));
    harness.touchEnd(2, {0, 0});
    EXPECT_EQ(ended, (Names{"a1", "b2"}));
}

TEST_F(TouchRouting, KeysReachRunningUnpausedNodeListeners) {
    std::vector<std::string> keys;
    auto keyOn = [&](Node* node, const std::string& name) {
        KeyListener* k = KeyListener::create();
        k->onKeyPressed = [&keys, name](int code, Event*) {
            keys.push_back(name + " down " + std::to_string(code));
        };
        k->onKeyReleased = [&keys, name](int code, Event*) {
            keys.push_back(name + " up " + std::to_string(code));
        };
        dispatcher().addKeyListener(k, node);
    };
    keyOn(layerA, "A");
    keyOn(b1, "B");
    harness.pressBack();
    // One press of back sends down and up with code 6. b1 lies in front of layerA, so B hears each
    // of them first.
    EXPECT_EQ(keys, (Names{"B down 6", "A down 6", "B up 6", "A up 6"}));
    keys.clear();
    layerA->pause();
    b1->removeFromParent();
    // One node is paused and the other is out of the scene, so nobody is left to hear the key.
    harness.releaseKey(static_cast<int>(KeyCode::Back));
    EXPECT_TRUE(keys.empty());
    layerA->resume();
    harness.releaseKey(6);
    // Resuming brings A back without registering again, while B went with its node.
    EXPECT_EQ(keys, (Names{"A up 6"}));
}

}  // namespace
