// The base view's tick, its rate-limited sound, and the pop-up helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Sprite.h"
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
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    }
    size_t effectsOf(const std::string& file) {
        size_t n = 0;
        for (const auto& effect : game->audio().getEffects())
            n += effect.file == file;
        return n;
    }
    std::unique_ptr<GameHarness> game;
};

TEST_F(BaseViewTest, OnPlayEffectSoundsAtMostTwiceASecond) {
    LumoBaseView* view = eng::createView<LumoBaseView>();
    LumoMainLayer::getInstance()->addChild(view);
    // Called every frame, as drag-move hooks do: the first sound after 0.5 s on screen, then one
    // per 0.5 s.
    std::vector<int> soundedAtFrame;
    for (int frame = 1; frame <= 96; ++frame) {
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
    game->advance(2);
    EXPECT_EQ(panel->getEffectTick(), 0);
    panel->onPlayEffect("doudou.mp3");
    EXPECT_EQ(effectsOf("doudou.mp3"), 0u);
}

TEST_F(BaseViewTest, PopUpGrowsFromZeroToItsOwnScale) {
    Panel* panel = eng::createView<Panel>();
    LumoUiLayer::getInstance()->addSUINode(panel, ADD_UI_POP);
    EXPECT_EQ(panel->getParent(), LumoUiLayer::getInstance());
    EXPECT_EQ(panel->getUINode()->getScale(), 0);

    eng::Node* gray = panel->getChildByName("grayLayer");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(gray)->getFile().find("hui.png") != std::string::npos,
              true);
    EXPECT_EQ(gray->getPosition(), eng::Vec2(340, 512));
    EXPECT_EQ(gray->getBoundingBox(), eng::Rect(0, 0, 680, 1024));
    EXPECT_EQ(gray->getOpacity(), 0);

    game->advance(0.25f);
    EXPECT_GT(panel->getUINode()->getScale(), 0);
    game->advance(0.25f);
    EXPECT_FLOAT_EQ(panel->getUINode()->getScale(), 0.8f);
    EXPECT_EQ(gray->getOpacity(), 255);
}

TEST_F(BaseViewTest, RemoveSUINodeTwiceClosesOnceAfterHalfASecond) {
    Panel* panel = eng::createView<Panel>();
    LumoUiLayer* ui = LumoUiLayer::getInstance();
    ui->addSUINode(panel, ADD_UI_POP);
    game->advance(0.6f);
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
    ui->removeSUINode(panel, ADD_UI_POP, [&] { callbacks += 100; });
    EXPECT_LT(gray->getOpacity(), 255);
    game->advance(0.25f);
    EXPECT_TRUE(handle);
    EXPECT_EQ(callbacks, 0);
    game->advance(0.1f);
    EXPECT_EQ(callbacks, 1);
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
    for (eng::Node* node : {other, item, first, second})
        group->addChild(node);
    EXPECT_EQ(LumoBaseView::getYingZi(item), first);
    EXPECT_EQ(LumoBaseView::getYingZi(other), other);
    item->setTag(5);
    EXPECT_EQ(LumoBaseView::getYingZi(item), nullptr);
    EXPECT_EQ(LumoBaseView::getYingZi(nullptr), nullptr);
}

}  // namespace
