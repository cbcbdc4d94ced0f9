// The drag copy: its look, its life on the effect layer and the guard it arms.
#include <gtest/gtest.h>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/toolkit/LumoDropView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/TestViews.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace toolkit_test {
namespace {

// Follows a dragged node's copy from the press to its removal. Beginning a drag puts a sprite
// named drop_view on the effect layer and, unless told to keep the node visible, hides the node
// and its shadow. Moves carry the copy, and the end sends it flying back for 0.3 s, after which
// the node shows again and the view's drag state is null. Some tests send touches through the
// engine, where the guard takes them; others call the view's operations directly. The remaining
// cases cut a drag short and check that copy, guard and hidden nodes are all put right.
eng::Sprite* dropView() {
    return static_cast<eng::Sprite*>(LumoEffectLayer::getInstance()->getChildByName("drop_view"));
}

class DropViewTest : public ToolkitTest {};

TEST_F(DropViewTest, CopyFollowsTheFingerFliesBackAndGuardsMeanwhile) {
    TestToolView* bar = eng::createView<TestToolView>();
    LumoMainLayer::getInstance()->addChild(bar);
    eng::Node* comb = bar->item("g1", "shuzi");
    eng::Node* shadow = bar->item("g1", "yingzi");

    press(1, {110, 90});
    eng::Sprite* copy = dropView();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(bar->getDropingView(), copy);
    EXPECT_EQ(copy->getLocalZOrder(), 100);
    EXPECT_EQ(copy->getAnchorPoint(), eng::Vec2(0.8f, 0.2f));
    // The copy's anchor point lands exactly on the finger, so later moves can be checked by
    // comparing its position with the touch.
    EXPECT_EQ(copy->getPosition(), eng::Vec2(110, 90));
    // It starts at 0.8 and has grown to full size by 0.5 s.
    EXPECT_FLOAT_EQ(copy->getScale(), 0.8f);
    EXPECT_EQ(copy->getTexture(), static_cast<eng::Sprite*>(comb)->getTexture());
    EXPECT_FALSE(comb->isVisible());
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(game->audio().getEffects().back().file, "anniuA.mp3");
    game->advance(0.5f);
    EXPECT_FLOAT_EQ(copy->getScale(), 1.0f);

    // A second finger during the drag is taken by the guard and starts nothing.
    EXPECT_TRUE(engine().touchBegin(2, {300, 100}));
    release(2, {300, 100});
    EXPECT_TRUE(bar->clicks.empty());
    EXPECT_EQ(bar->began, 1);

    move(1, {400, 600});
    EXPECT_EQ(copy->getPosition(), eng::Vec2(400, 600));
    release(1, {400, 600});

    // Flying back: still guarded, so this tap on the scissors is swallowed.
    game->advance(0.15f);
    ASSERT_EQ(dropView(), copy);
    // Strictly between the release at 400 and the start near 100, so the copy is in flight and has
    // neither stayed nor arrived.
    EXPECT_LT(copy->getPositionX(), 400);
    EXPECT_GT(copy->getPositionX(), 100);
    EXPECT_TRUE(engine().tap({300, 100}));
    EXPECT_TRUE(bar->clicks.empty());

    // Together with the 0.15 s above this makes 0.3 s, the whole flight.
    game->advance(0.15f);
    EXPECT_EQ(dropView(), nullptr);
    EXPECT_EQ(bar->getDropingView(), nullptr);
    EXPECT_EQ(bar->getDropNode(), nullptr);
    EXPECT_TRUE(comb->isVisible());
    EXPECT_TRUE(shadow->isVisible());
    // The same tap that was swallowed before now counts as a click, which shows that the guard
    // went away with the copy.
    bar->allowDrag = false;
    EXPECT_TRUE(engine().tap({300, 100}));
    EXPECT_EQ(bar->clicks, std::vector<std::string>{"jiandao"});
}

// Drags driven straight through the operations, as station views do.
class Dragger : public LumoDropView {};

TEST_F(DropViewTest, CopyOfAPictureShowsItsDirectChildrenOnly) {
    picture("eye.png", 10, 6, eng::Color4B(0, 200, 0, 255));
    Dragger* view = eng::createView<Dragger>();
    LumoMainLayer::getInstance()->addChild(view);
    eng::Sprite* doll = eng::Sprite::create("tool.png");
    doll->setPosition(200, 300);
    view->addChild(doll);
    eng::Sprite* eye = eng::Sprite::create("eye.png");
    eye->setAnchorPoint(eng::Vec2(0, 1));
    eye->setPosition(10, 20);
    eye->setScale(0.5f, 2);
    eye->setOpacity(100);
    doll->addChild(eye);
    eye->addChild(eng::Sprite::create("cover.png"));  // a grandchild: not copied
    // A plain node without a picture, to be told apart from the sprite child before it and the
    // render target after it.
    eng::Node* slot = eng::Node::create();
    slot->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    slot->setContentSize(eng::Size(30, 40));
    slot->setPosition(50, 50);
    doll->addChild(slot);
    eng::RenderTarget* face = eng::RenderTarget::create(4, 3);
    face->clear(eng::Color4B(255, 0, 0, 255));
    // The anchor is set on the target's inner sprite but the position and visibility on the target
    // itself, so a correct copy has to gather its values from both.
    face->getSprite()->setAnchorPoint(eng::Vec2(0.25f, 0.75f));
    face->setPosition(5, 6);
    face->setVisible(false);
    doll->addChild(face);

    eng::Touch touch(7, {250, 350});
    view->setDropNode(doll);
    // The true keeps the node visible while it is dragged; the drags begun with false in its place
    // hide it.
    view->onDropBegin(&touch, "", true, false);
    eng::Sprite* copy = dropView();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getChildrenCount(), 3u);

    // Copies are read by index, so they must stand in the order in which the doll's children were
    // added.
    auto* eyeCopy = dynamic_cast<eng::Sprite*>(copy->getChildren()[0]);
    ASSERT_NE(eyeCopy, nullptr);
    EXPECT_EQ(eyeCopy->getTexture(), eye->getTexture());
    EXPECT_EQ(eyeCopy->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(eyeCopy->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(eyeCopy->getScaleX(), 0.5f);
    EXPECT_EQ(eyeCopy->getScaleY(), 2.0f);
    EXPECT_EQ(eyeCopy->getOpacity(), 100);
    EXPECT_EQ(eyeCopy->getChildrenCount(), 0u);

    eng::Node* slotCopy = copy->getChildren()[1];
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(slotCopy), nullptr);
    EXPECT_EQ(slotCopy->getContentSize(), eng::Size(30, 40));
    EXPECT_EQ(slotCopy->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    // The slot stood at (50, 50): a plain node's size and anchor are carried over, but its
    // position is not.
    EXPECT_EQ(slotCopy->getPosition(), eng::Vec2(0, 0));

    auto* faceCopy = dynamic_cast<eng::Sprite*>(copy->getChildren()[2]);
    ASSERT_NE(faceCopy, nullptr);
    EXPECT_FALSE(faceCopy->isVisible());
    EXPECT_EQ(faceCopy->getPosition(), eng::Vec2(5, 6));
    EXPECT_EQ(faceCopy->getAnchorPoint(), eng::Vec2(0.25f, 0.75f));
    // The render target's content arrives as a picture of the same 4 x 3 size, and its first pixel
    // is the opaque red it was cleared to.
    const eng::Image& pixels = faceCopy->getTexture()->getImage();
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 3);
    EXPECT_EQ(pixels.pixels[0], 255);
    EXPECT_EQ(pixels.pixels[1], 0);
    EXPECT_EQ(pixels.pixels[3], 255);

    // Kept visible during the drag; hidden meanwhile by other code, still shown after it.
    EXPECT_TRUE(doll->isVisible());
    doll->setVisible(false);
    view->onDropEnd(&touch);
    game->advance(0.3f);
    EXPECT_EQ(dropView(), nullptr);
    EXPECT_TRUE(doll->isVisible());
}

TEST_F(DropViewTest, CopyGoesWithItsViewWhenTheViewLeavesMidDrag) {
    // The Next button is made ready before the drag, because the last check needs a real target
    // for a touch outside the bar.
    LumoScreenManager::getInstance()->setCurrentScene(SCENE_SAUNA);
    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    hud->changeScene();
    hud->setNextVisible(true);

    // These references keep the bar and its two items alive after the bar leaves its parent;
    // without them the later checks could read destroyed nodes.
    eng::RefPtr<TestToolView> bar(eng::createView<TestToolView>());
    LumoMainLayer::getInstance()->addChild(bar.get());
    eng::RefPtr<eng::Node> comb(bar->item("g1", "shuzi"));
    eng::RefPtr<eng::Node> shadow(bar->item("g1", "yingzi"));
    press(1, {100, 100});
    move(1, {300, 500});
    ASSERT_NE(dropView(), nullptr);

    // The station takes its bar away while the finger is still down.
    bar->removeFromParent();
    EXPECT_EQ(dropView(), nullptr);
    EXPECT_EQ(bar->getDropingView(), nullptr);
    EXPECT_EQ(bar->getDropNode(), nullptr);
    EXPECT_TRUE(comb->isVisible());
    EXPECT_TRUE(shadow->isVisible());
    // The finger is still down after the bar has gone, so the rest of its touch must pass without
    // bringing a copy back.
    move(1, {320, 520});
    release(1, {320, 520});
    // The hooks do nothing once the copy is gone.
    eng::Touch late(9, {10, 10});
    bar->onDropMove(&late);
    bar->onDropEnd(&late);
    game->advance(0.5f);
    EXPECT_EQ(dropView(), nullptr);

    // Nothing swallows the next touch: the HUD's Next leads to the map.
    EXPECT_TRUE(game->tapNode(hud->getNextButton()));
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}

TEST_F(DropViewTest, ADragCutOffByLeavingTellsTheViewOnceAndShowsTheNodeAgain) {
    // The cuts differ in what goes first: the view, the copy or the finger. The hook is expected
    // only where the view leaves before the drag has ended.
    enum class Cut {
        LeaveMidDrag,
        LeaveFlyingBack,
        EffectsClearedThenLeave,
        EffectsClearedThenLift
    };
    struct Case {
        const char* what;
        Cut cut;
        int cancelled;  // calls of the view's hook
    };
    const Case cases[] = {
        {"the view leaves mid-drag", Cut::LeaveMidDrag, 1},
        {"the view leaves while the copy flies back: the drag had ended", Cut::LeaveFlyingBack, 0},
        // A scene switch clears the effect layer before the screen.
        {"the copy cleared first, then the view leaves", Cut::EffectsClearedThenLeave, 1},
        {"the copy cleared, then the finger lifts", Cut::EffectsClearedThenLift, 0},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RefPtr<TestToolView> bar(eng::createView<TestToolView>());
        LumoMainLayer::getInstance()->addChild(bar.get());
        eng::Node* comb = bar->item("g1", "shuzi");
        eng::Node* shadow = bar->item("g1", "yingzi");
        press(id, {100, 100});
        move(id, {300, 500});
        ASSERT_NE(dropView(), nullptr);
        switch (c.cut) {
            case Cut::LeaveMidDrag:
                bar->removeFromParent();
                break;
            case Cut::LeaveFlyingBack:
                release(id, {300, 500});
                game->advance(0.1f);
                bar->removeFromParent();
                break;
            case Cut::EffectsClearedThenLeave:
                // Clearing the layer destroys the copy while the view still has a drag open. What
                // follows decides the outcome: leaving cancels the drag, lifting the finger ends
                // it.
                LumoEffectLayer::getInstance()->removeAllChildren();
                bar->removeFromParent();
                break;
            case Cut::EffectsClearedThenLift:
                LumoEffectLayer::getInstance()->removeAllChildren();
                release(id, {300, 500});
                // The lift counts as a normal end even without a copy, so the later removal of the
                // bar must not report a cancel.
                EXPECT_EQ(bar->ended, 1);
                break;
        }
        EXPECT_EQ(bar->cancelled, c.cancelled);
        EXPECT_EQ(dropView(), nullptr);
        EXPECT_EQ(bar->getDropingView(), nullptr);
        EXPECT_EQ(bar->getDropNode(), nullptr);
        EXPECT_TRUE(comb->isVisible());
        EXPECT_TRUE(shadow->isVisible());
        // Where the finger was already lifted, this is a release with no touch behind it, and it
        // must change nothing.
        release(id, {300, 500});
        game->advance(0.5f);
        EXPECT_EQ(bar->cancelled, c.cancelled);
        // Only in the lifted case is the bar still on the screen here; in the others it has no
        // parent any more. Neither may raise the count.
        bar->removeFromParent();
        EXPECT_EQ(bar->cancelled, c.cancelled);
        // The next case presses with a new touch id, apart from the finger of this one.
        ++id;
    }
}

TEST_F(DropViewTest, ANewDragWhileTheLastCopyFliesBackShowsItsNodeFirst) {
    Dragger* view = eng::createView<Dragger>();
    LumoMainLayer::getInstance()->addChild(view);
    eng::Sprite* first = eng::Sprite::create("tool.png");
    first->setTag(1);
    first->setPosition(100, 100);
    view->addChild(first);
    eng::Sprite* shadow = eng::Sprite::create("shadow.png");
    shadow->setName("yingzi");
    // The shadow belongs to the first node by sharing its tag, 1, and is hidden and shown along
    // with it. The second node, with tag 2, has no shadow.
    shadow->setTag(1);
    view->addChild(shadow);
    eng::Sprite* second = eng::Sprite::create("tool.png");
    second->setTag(2);
    second->setPosition(300, 100);
    view->addChild(second);

    eng::Touch touch(3, {400, 500});
    view->setDropNode(first);
    view->onDropBegin(&touch, "", false, false);
    ASSERT_FALSE(first->isVisible());
    ASSERT_FALSE(shadow->isVisible());
    view->onDropEnd(&touch);
    // A third of the way through the 0.3 s flight, so the first node is still hidden when the next
    // drag begins.
    game->advance(0.1f);

    // Straight from code, not through the guarded touches: the next drag begins mid-flight.
    view->setDropNode(second);
    view->onDropBegin(&touch, "", false, false);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_FALSE(second->isVisible());
    // Putting the first node back must not wipe the drag state that already belongs to the second.
    EXPECT_EQ(view->getDropNode(), second);
    // Counted by name, since dropView() returns a single match and would not reveal the old copy
    // still flying beside the new one.
    size_t copies = 0;
    for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
        copies += child->getName() == "drop_view";
    EXPECT_EQ(copies, 1u);

    view->onDropEnd(&touch);
    // Long enough for the second flight to finish, and for the first one's end to have come too,
    // had it not been cut off.
    game->advance(0.3f);
    EXPECT_EQ(dropView(), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(view->getDropNode(), nullptr);
}

}  // namespace
}  // namespace toolkit_test
