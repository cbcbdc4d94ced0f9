// The base view's tick, its rate-limited sound, and the pop-up helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileLocator.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "framework/views/SUIView.h"
#include "tests/support/GameHarness.h"

namespace {

// A pop-up with a dimmer and a UI node at its own scale of 0.8.
class Panel : public SUIView {
  public:
    // The dimmer becomes a child named "grayLayer", which the tests look up. setUINode picks the
    // node that the opening scales, and 0.8 makes an animation that ends at a fixed scale of 1
    // show up.
    void onRun() override {
        addGrayLayer();
        eng::Node* ui = eng::Node::create();
        ui->setScale(0.8f);
        addChild(ui);
        setUINode(ui);
    }
};

class BaseViewTest : public ::testing::Test {
  protected:
    // Each test gets its own launched game, already on the map, before it asks for the layer
    // singletons.
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    }
    // Counts every time the file has sounded so far, so a test that wants one call's effect
    // compares the count before and after it.
    size_t effectsOf(const std::string& file) { return game->audio().countEffects(file); }
    std::unique_ptr<GameHarness> game;
};

TEST_F(BaseViewTest, OnPlayEffectSoundsAtMostTwiceASecond) {
    LumoBaseView* view = eng::createView<LumoBaseView>();
    LumoMainLayer::getInstance()->addChild(view);
    // Called every frame, as drag-move hooks do: the first sound after 0.5 s on screen, then one
    // per 0.5 s.
    std::vector<int> soundedAtFrame;
    // 96 frames are 1.6 seconds, enough for sounds at 0.5, 1.0 and 1.5 seconds and too short for a
    // fourth.
    for (int frame = 1; frame <= 96; ++frame) {
        // Time moves before the request, so at frame 30 the view has had its full half second.
        game->advance(1.0f / 60);
        const size_t before = effectsOf("doudou.mp3");
        view->onPlayEffect("doudou.mp3");
        if (effectsOf("doudou.mp3") > before)
            soundedAtFrame.push_back(frame);
    }
    EXPECT_EQ(soundedAtFrame, std::vector<int>({30, 60, 90}));
}

TEST_F(BaseViewTest, PopUpBasesHaveNoTickAndNeverSoundThroughTheLimiter) {
    Panel* panel = eng::createView<Panel>();
    LumoUiLayer::getInstance()->addChild(panel);
    // Four times the limiter's interval: a pop-up that did tick would be allowed to sound by now.
    game->advance(2);
    EXPECT_EQ(panel->getEffectTick(), 0);
    panel->onPlayEffect("doudou.mp3");
    EXPECT_EQ(effectsOf("doudou.mp3"), 0u);
}

TEST_F(BaseViewTest, PopUpGrowsFromZeroToItsOwnScale) {
    Panel* panel = eng::createView<Panel>();
    LumoUiLayer::getInstance()->addSUINode(panel, ADD_UI_POP);
    EXPECT_EQ(panel->getParent(), LumoUiLayer::getInstance());
    // The scale is zero as soon as the panel is added, before any frame has run, so the panel
    // never shows at full size first.
    EXPECT_EQ(panel->getUINode()->getScale(), 0);

    eng::Node* gray = panel->getChildByName("grayLayer");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(gray)->getFile().find("hui.png") != std::string::npos,
              true);
    // The dimmer is placed by its centre: half of 680 by 1024 is (340, 512), which puts its corner
    // at the origin.
    EXPECT_EQ(gray->getPosition(), eng::Vec2(340, 512));
    EXPECT_EQ(gray->getBoundingBox(), eng::Rect(0, 0, 680, 1024));
    EXPECT_EQ(gray->getOpacity(), 0);

    game->advance(0.25f);
    EXPECT_GT(panel->getUINode()->getScale(), 0);
    // Half a second in total, the length of the opening. The scale must arrive at the node's own
    // 0.8 and the dimmer at full opacity.
    game->advance(0.25f);
    EXPECT_FLOAT_EQ(panel->getUINode()->getScale(), 0.8f);
    EXPECT_EQ(gray->getOpacity(), 255);
}

TEST_F(BaseViewTest, RemoveSUINodeTwiceClosesOnceAfterHalfASecond) {
    Panel* panel = eng::createView<Panel>();
    LumoUiLayer* ui = LumoUiLayer::getInstance();
    ui->addSUINode(panel, ADD_UI_POP);
    // Lets the half-second opening finish, so the fade checked below starts from a fully opaque
    // dimmer.
    game->advance(0.6f);
    // The raw pointer can't be used once the panel is gone; the weak handle can still be asked
    // whether it exists.
    eng::WeakPtr<Panel> handle(panel);
    eng::Node* gray = panel->getChildByName("grayLayer");

    int callbacks = 0;
    bool attachedDuringCallback = false;
    ui->removeSUINode(panel, ADD_UI_POP, [&] {
        ++callbacks;
        attachedDuringCallback = handle && handle->getParent() == ui;
    });
    EXPECT_TRUE(panel->getIsClose());
    game->advance(0.2f);
    // Comes 0.2 seconds into the closing and must be ignored. Adding 100 would show in the count
    // if this callback ran as well.
    ui->removeSUINode(panel, ADD_UI_POP, [&] { callbacks += 100; });
    EXPECT_LT(gray->getOpacity(), 255);
    game->advance(0.25f);
    EXPECT_TRUE(handle);
    EXPECT_EQ(callbacks, 0);
    // Now 0.55 seconds after the first call. Had the second call restarted the closing, it would
    // last until 0.7 and the panel would still be here.
    game->advance(0.1f);
    EXPECT_EQ(callbacks, 1);
    // The callback runs while the panel is still a child of the layer; the removal follows it.
    EXPECT_TRUE(attachedDuringCallback);
    EXPECT_FALSE(handle);
    game->advance(1);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(BaseViewTest, YingZiIsTheFirstShadowWithTheSameTag) {
    eng::Node* group = eng::Node::create();
    LumoMainLayer::getInstance()->addChild(group);
    eng::Node* item = eng::Node::create();
    item->setTag(3);
    eng::Node* other = eng::Node::create();
    other->setName("yingzi");
    other->setTag(4);
    eng::Node* first = eng::Node::create();
    first->setName("yingzi");
    first->setTag(3);
    eng::Node* second = eng::Node::create();
    second->setName("yingzi");
    second->setTag(3);
    // The order of adding decides the result: both "first" and "second" match the item's name and
    // tag rule, and the earlier child wins.
    for (eng::Node* node : {other, item, first, second})
        group->addChild(node);
    EXPECT_EQ(LumoBaseView::getYingZi(item), first);
    // The search doesn't leave out the node it is asked about, so a shadow finds itself.
    EXPECT_EQ(LumoBaseView::getYingZi(other), other);
    item->setTag(5);
    EXPECT_EQ(LumoBaseView::getYingZi(item), nullptr);
    EXPECT_EQ(LumoBaseView::getYingZi(nullptr), nullptr);
}

// A screen built on the layout prelude, as the stations build theirs.
class Prelude : public LumoBaseView {
  public:
    void onRun() override {
        // The role sends this layout to getUIBgNode(); the next call, without a role, fills
        // getUINode(). Loading the same file twice still gives two separate nodes.
        addLayout("canvas.csb", ALIGN_NONE, SCALE_NONE, LayoutRole::Background);
        addLayout("canvas.csb", ALIGN_NONE, SCALE_NONE);
    }
};

TEST_F(BaseViewTest, LayoutPreludeKeepsBothLayoutsInOrderAndMissingNodesLogOncePerPath) {
    // Has to come before the view is created, because onRun loads "canvas.csb" during createView.
    eng::Engine::getInstance().getFileLocator().addSearchPath(VELMORA_SOURCE_DIR
                                                              "/tests/framework/fixtures");
    Prelude* view = eng::createView<Prelude>();
    ASSERT_NE(view->getUIBgNode(), nullptr);
    ASSERT_NE(view->getUINode(), nullptr);
    EXPECT_NE(view->getUINode(), view->getUIBgNode());
    ASSERT_EQ(view->getChildrenCount(), 2u);
    EXPECT_EQ(view->getChildren()[0], view->getUIBgNode());
    EXPECT_EQ(view->getLayoutFile(), "canvas.csb");

    game->allowMissingAsset("has no node");
    eng::Log& log = game->engine().log();
    // Matches tag and whole text, so other log entries don't disturb the count.
    auto missingLines = [&log] {
        int n = 0;
        for (const eng::Log::Entry& entry : log.getEntries())
            n += entry.tag == eng::kAssetLogTag &&
                 entry.text == "canvas.csb has no node nowhere/here";
        return n;
    };
    // The OrNull lookup is for nodes that may be absent and logs nothing; findUINode logs the
    // first miss of a path and stays quiet on repeats.
    EXPECT_EQ(view->findUINodeOrNull("nowhere/here"), nullptr);
    EXPECT_EQ(missingLines(), 0);
    EXPECT_EQ(view->findUINode("nowhere/here"), nullptr);
    EXPECT_EQ(view->findUINode("nowhere/here"), nullptr);
    EXPECT_EQ(missingLines(), 1);
    EXPECT_EQ(view->findNode(nullptr, "nowhere/here"), nullptr);  // a missing root too
    EXPECT_EQ(missingLines(), 1);
    eng::RefPtr<LumoBaseView> keep(view);
}

TEST_F(BaseViewTest, TimedStepsRunOnTimeAndLeavingCancelsThem) {
    LumoBaseView* view = eng::createView<LumoBaseView>();
    LumoMainLayer::getInstance()->addChild(view);
    std::vector<int> ran;
    view->runAfter(0.5f, [&ran] { ran.push_back(1); });
    view->runAfter(1.0f, [&ran] { ran.push_back(2); });
    // Due at the same time as step 2 and asked for later, so it runs after it. Capturing the bare
    // view is fine because leaving the screen cancels the step.
    view->runAfter(1.0f, [view, &ran] {
        ran.push_back(3);
        view->runAfter(0.5f, [&ran] { ran.push_back(4); });  // a chain from a step
    });
    game->advance(0.45f);
    EXPECT_TRUE(ran.empty());
    game->advance(0.1f);
    EXPECT_EQ(ran, std::vector<int>({1}));
    game->advance(0.5f);
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));

    // Off screen without cleanup, as a view parked for later: its steps are gone for good.
    eng::RefPtr<LumoBaseView> keep(view);
    view->removeFromParentAndCleanup(false);
    LumoMainLayer::getInstance()->addChild(view);
    // Step 4 was due half a second after step 3. A full second without it shows that it was
    // cancelled and not merely delayed.
    game->advance(1);
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
    // A step asked for after re-entering runs as usual.
    view->runAfter(0.2f, [&ran] { ran.push_back(5); });
    game->advance(0.25f);
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3, 5}));
}

TEST_F(BaseViewTest, ScreenHooksLetTheHudGoOnByDefault) {
    // The view is never put on screen: the hooks must work without a parent.
    eng::RefPtr<LumoBaseView> view(eng::createView<LumoBaseView>());
    EXPECT_TRUE(view->onNextPressed());
    view->onSceneLeaving();  // does nothing
}

}  // namespace
