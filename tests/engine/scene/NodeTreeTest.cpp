/*
 * Checks the scene tree's contract: who owns a node, in which order its hooks run, and how order,
 * lookup, opacity and colour behave. Created nodes start out held by the autorelease pool; adding
 * them to a parent gives them a second holder, so tests advance a frame to drain the pool whenever
 * the tree must be the sole owner. Weak pointers then show when a node dies, and a logging node
 * subclass shows the sequence of hooks up to destruction. Actions, timers and touch listeners are
 * attached to show what removal stops, pauses or unregisters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

// Records its hooks and what it could see from them.
class Probe : public Node {
  public:
    // The log is borrowed, not owned, and must outlive the probe, because even the destructor
    // appends to it.
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        Probe* p = createView<Probe>();
        p->log_ = log;
        p->setName(name);
        return p;
    }
    void onEnter() override {
        Node::onEnter();
        log_->push_back("enter " + getName());
    }
    void onExit() override {
        // The lookup returns the first child of that name, so a probe needs a name unique among
        // its siblings to be reported as attached.
        const bool attached = getParent() && getParent()->getChildByName(getName()) == this;
        // Logged ahead of the base call, so the entry shows the parent link and running actions as
        // they stand before Node does its own exit work.
        log_->push_back("exit " + getName() + (attached ? " attached" : " detached") +
                        (getNumberOfRunningActions() > 0 ? " with actions" : ""));
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup " + getName());
        Node::cleanup();
    }
    ~Probe() override { log_->push_back("destroyed " + getName()); }

  private:
    std::vector<std::string>* log_ = nullptr;
};

class FailingInit : public Node {
  public:
    bool init() override { return false; }
};

class NodeTree : public ::testing::Test {
  protected:
    // GoogleTest constructs a new fixture for each test, so no two tests share a harness. It
    // outlives the locals of the test body, which matters for anything still in the scene that
    // points at them.
    EngineHarness harness;
};

TEST_F(NodeTree, CreationPatternDefersReleaseAndDropsFailedInit) {
    EXPECT_EQ(createView<FailingInit>(), nullptr);
    WeakPtr<Node> loose = Node::create();
    WeakPtr<Node> kept = Node::create();
    // From here the parent holds a reference beside the pool's. That is the whole difference
    // between the two nodes: the drain leaves one with no holder and the other with a count of 1,
    // which removal then takes to zero at once.
    harness.scene()->addChild(kept.get());
    EXPECT_TRUE(AutoreleasePool::contains(loose.get()));
    ASSERT_TRUE(loose);
    harness.advanceFrames(1);  // the pool drains at the end of the frame
    EXPECT_FALSE(loose);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->removeFromParent();
    EXPECT_FALSE(kept);
}

TEST_F(NodeTree, ChildrenKeepAdditionOrderWhileZChangesDrawOrder) {
    Node* parent = Node::create();
    std::vector<Node*> added;
    for (int z : {3, -1, 0, 3, -1}) {
        Node* child = Node::create();
        parent->addChild(child, z);
        added.push_back(child);
    }
    // By index the z values are now 3, -1, 3, 3, -1. Drawing therefore starts with 1 and 4, then 0
    // and 3, and ends with 2, although 2 was added before 3.
    added[2]->setLocalZOrder(3);  // a re-ordered node goes last among equal z
    EXPECT_EQ(parent->getChildren(), added);
    EXPECT_EQ(parent->getSortedChildren(),
              (std::vector<Node*>{added[1], added[4], added[0], added[3], added[2]}));
    added[1]->setName("x");
    added[3]->setName("x");
    added[3]->setTag(9);
    // Nodes 3 and 4 share the tag, and 4 draws before 3. Finding 3 shows that lookup follows the
    // order of addition, not the draw order.
    added[4]->setTag(9);
    EXPECT_EQ(parent->getChildByName("x"), added[1]);
    EXPECT_EQ(parent->getChildByTag(9), added[3]);
    Node* grandchild = Node::create();
    grandchild->setName("deep");
    added[0]->addChild(grandchild);
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);  // never recursive
    parent->addChild(Node::create());                    // keep the pool happy
}

TEST_F(NodeTree, FindByPathWalksDirectChildrenOnly) {
    RefPtr<Node> root(Node::create());
    auto named = [](Node* parent, const char* name) {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child);
        return child;
    };
    Node* a = named(root.get(), "a");
    Node* b = named(a, "b");
    Node* c = named(b, "c");
    named(root.get(), "b");  // a second "b", not below "a"
    struct Case {
        const char* path;
        Node* expected;
    };
    // Empty segments are skipped, so "/a//b/" resolves like "a/b", and a path without any segment
    // yields the starting node itself.
    const Case cases[] = {
        {"a/b/c", c},         {"a/b", b},    {"a", a},
        {"", root.get()},     {"/a//b/", b}, {"b/c", nullptr},  // the root's own "b" has no "c"
        {"a/c", nullptr},                                       // never skips a level
        {"a/b/c/d", nullptr},
    };
    for (const Case& row : cases)
        EXPECT_EQ(root->findByPath(row.path), row.expected) << row.path;
}

TEST_F(NodeTree, OpacityAndColourCascadeWhileGettersReturnOwnValues) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    harness.scene()->addChild(a);
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(128);
    b->setOpacity(128);
    c->setOpacity(1);
    a->setColor(Color3B(166, 166, 166));
    EXPECT_EQ(c->getOpacity(), 1);
    EXPECT_EQ(b->getDisplayedOpacity(), 64);  // 128 * 128 / 255
    // The parent's displayed 64 times the node's own 1, over 255, is about 0.25 and truncates to
    // 0.
    EXPECT_EQ(c->getDisplayedOpacity(), 0);
    EXPECT_EQ(c->getDisplayedColor(), Color3B(166, 166, 166));
    // The flag on a parent governs what reaches its children: c falls back to its own opacity of
    // 1.
    b->setCascadeOpacityEnabled(false);
    EXPECT_EQ(c->getDisplayedOpacity(), 1);
}

TEST_F(NodeTree, RemovalRunsLeavingHookAttachedThenCleanupThenDetachThenRelease) {
    std::vector<std::string> log;
    Probe* parent = Probe::create(&log, "parent");
    Probe* child = Probe::create(&log, "child");
    harness.scene()->addChild(parent);
    parent->addChild(child);
    // The long delay is still running at removal, which is why only the child's exit entry says
    // "with actions".
    child->runAction(DelayTime::create(5));
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child"}));
    harness.advanceFrames(1);  // the pool lets go; the tree alone holds them now
    log.clear();
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "exit parent attached", "exit child attached with actions", "cleanup parent",
                       "cleanup child", "destroyed parent", "destroyed child"}));
}

TEST_F(NodeTree, RemovalWithoutCleanupKeepsActionsForLater) {
    Node* holder = Node::create();
    // Keeps the holder alive while it is out of the scene and the pool has already drained; the
    // release at the end balances it.
    holder->retain();
    int fired = 0;
    holder->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++fired; })}));
    harness.scene()->addChild(holder);
    // These frames use up only part of the 0.1 delay. The time spent outside the scene must add
    // nothing, and the three frames after re-adding must complete it.
    harness.advanceFrames(3);
    holder->removeFromParentAndCleanup(false);
    harness.advance(1);
    EXPECT_EQ(fired, 0);
    harness.scene()->addChild(holder);
    harness.advanceFrames(3);
    EXPECT_EQ(fired, 1);
    holder->removeFromParent();
    holder->release();
}

TEST_F(NodeTree, NodeRemovingItselfInItsOwnCallbackStaysAliveUntilItReturns) {
    WeakPtr<Node> self = Node::create();
    harness.scene()->addChild(self.get());
    bool aliveAfterRemoval = false;
    Node* raw = self.get();
    // The pool's reference from creation is still outstanding during this first frame, so leaving
    // the parent does not take the count to zero. The drain at the end of the frame does, and the
    // weak pointer then reads empty.
    raw->runAction(CallFunc::create([&, raw] {
        raw->removeFromParent();
        aliveAfterRemoval = self.get() == raw && raw->getReferenceCount() > 0;
        raw->setPosition(1, 1);  // touching it here is safe
    }));
    harness.advanceFrames(1);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_FALSE(self);
}

TEST_F(NodeTree, CleanupIsEffectiveAtOnceForLaterActionsOfTheSameFrame) {
    Node* victim = Node::create();
    Node* killer = Node::create();
    harness.scene()->addChild(killer);
    harness.scene()->addChild(victim);
    bool victimRan = false;
    bool timerRan = false;
    // The killer is added first and gets its action first; the test depends on that action running
    // ahead of the victim's within the frame.
    killer->runAction(CallFunc::create([&] { victim->removeFromParent(); }));
    victim->runAction(CallFunc::create([&] { victimRan = true; }));
    victim->scheduleOnce([&](float) { timerRan = true; }, 0, "t");
    // The second frame gives the zero-delay timer another chance to fire, had it stayed
    // registered.
    harness.advanceFrames(2);
    EXPECT_FALSE(victimRan);
    EXPECT_FALSE(timerRan);
}

TEST_F(NodeTree, RemoveAllChildrenWalksASnapshot) {
    std::vector<std::string> log;
    Node* parent = Node::create();
    harness.scene()->addChild(parent);
    // The first child's leaving hook removes its next sibling and adds a new one.
    class Meddler : public Node {
      public:
        Node* sibling = nullptr;
        void onExit() override {
            Node::onExit();
            // The parent check skips a sibling that has already been detached.
            if (sibling && sibling->getParent())
                sibling->removeFromParent();
            if (getParent())
                getParent()->addChild(Node::create());
        }
    };
    auto* meddler = createView<Meddler>();
    parent->addChild(meddler);
    Node* second = Node::create();
    parent->addChild(second);
    meddler->sibling = second;
    parent->addChild(Node::create());
    parent->removeAllChildren();
    // The node added during the walk stays: it was not part of the snapshot.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // The late node was added to a parent that was itself still in the running scene, so it must
    // have been entered as well.
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
}

TEST_F(NodeTree, CleanupUnregistersListenersOfTheSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    harness.scene()->addChild(parent);
    parent->addChild(child);
    TouchDispatcher& touches = Engine::getInstance().getTouchDispatcher();
    touches.addListenerWithSceneGraphPriority(TouchListener::create(), child);
    touches.addListenerWithSceneGraphPriority(TouchListener::create(), parent);
    // The exact count relies on the dispatcher holding no listeners when the test begins.
    EXPECT_EQ(touches.getListenerCount(), 2u);
    parent->removeFromParent();
    EXPECT_EQ(touches.getListenerCount(), 0u);
}

TEST_F(NodeTree, SceneAndLayerCoverTheWindow) {
    Layer* layer = Layer::create();
    // Checked before the layer has a parent, so the size must come from creation and not from
    // being added to a scene.
    EXPECT_EQ(layer->getContentSize(), Size(680, 1024));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(harness.scene()->getContentSize(), Size(680, 1024));
    EXPECT_TRUE(harness.scene()->isRunning());
    harness.scene()->addChild(layer);
}

}  // namespace
