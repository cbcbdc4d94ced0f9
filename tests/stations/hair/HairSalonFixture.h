#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Types.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "stations/hair/MakeHairMakeToolView.h"
#include "stations/hair/MakeHairSelectView.h"
#include "stations/hair/MakeHairToolView.h"
#include "stations/hair/MakeHairView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/StationDriver.h"

namespace hair_test {

// The hair salon entered from the map's side without the overlay, played by node paths of its
// layouts. A held tool is moved by where its tip must be, the way a player aims it.
class HairSalonTest : public ::testing::Test {
  protected:
    static constexpr int kFinger = 4100;

    virtual GameHarness::Options harnessOptions() const { return GameHarness::withConsent(); }
    void SetUp() override {
        game = std::make_unique<GameHarness>(harnessOptions());
        game->launch();
        salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
        ASSERT_NE(salon, nullptr);
    }

    // A node of the station's layout, "ren/luanfa".
    eng::Node* ui(const std::string& path) const {
        eng::Node* node = eng::EngineHarness::find(salon->getUINode(), path);
        EXPECT_NE(node, nullptr) << path;
        return node;
    }
    MakeHairSelectView* picker() const {
        for (eng::Node* child : salon->getChildren()) {
            if (auto* view = dynamic_cast<MakeHairSelectView*>(child))
                return view;
        }
        return nullptr;
    }
    eng::Node* pictureOf(int style) const {
        for (eng::Node* child : picker()->getUINode()->getChildByName("toufa")->getChildren()) {
            if (child->getName() == "toufa" && child->getTag() == style)
                return child;
        }
        return nullptr;
    }
    eng::Node* pickerButton(const char* name) const {
        return picker()->getUINode()->getChildByName(name);
    }
    // Waits for the picker, taps the style, waits for the buttons, confirms and waits for the
    // picker to close.
    void choose(int style) {
        game->advance(1.6f);
        ASSERT_NE(picker(), nullptr);
        ASSERT_TRUE(game->tapNode(pictureOf(style)));
        game->advance(1.3f);
        ASSERT_TRUE(game->tapNode(pickerButton("sure")));
        game->advance(0.6f);
        ASSERT_EQ(picker(), nullptr);
    }
    // The styling phase as Next begins it, the bar slid in.
    void toCut(int style) {
        choose(style);
        salon->addMake();
        game->advance(0.6f);
        ASSERT_NE(salon->makeToolView.get(), nullptr);
    }

    MakeHairToolView* washBar() const { return salon->washToolView.get(); }
    MakeHairMakeToolView* styleBar() const { return salon->makeToolView.get(); }
    static eng::Node* item(LumoToolView* bar, const std::string& name) {
        return eng::EngineHarness::find(bar->getUINode(), "tool/tool1/" + name);
    }

    // Presses a tool and holds it until its copy has grown to its size.
    void pick(LumoToolView* bar, const std::string& name) {
        ASSERT_TRUE(game->engine().touchBegin(kFinger, GameHarness::worldCentre(item(bar, name))));
        game->advance(0.6f);
        ASSERT_NE(bar->getDropingView(), nullptr) << name;
    }
    // Picks a tool up and lets it go at once: its copy flies back in 0.3 s.
    void flick(LumoToolView* bar, const std::string& name) {
        const eng::Vec2 at = GameHarness::worldCentre(item(bar, name));
        ASSERT_TRUE(game->engine().touchBegin(kFinger, at));
        game->advance(0.02f);
        game->engine().touchEnd(kFinger, at);
        game->advance(0.32f);
    }
    // Moves the held tool so that its tip, at (fx, fy) of its copy, lands on `tip` (world).
    void aim(LumoToolView* bar, const eng::Vec2& tip, float fx, float fy) {
        const eng::Sprite* copy = bar->getDropingView();
        ASSERT_NE(copy, nullptr);
        const eng::Size& size = copy->getContentSize();
        finger = tip - eng::Vec2(fx * size.width * copy->getScaleX(),
                                 fy * size.height * copy->getScaleY());
        game->engine().touchMove(kFinger, finger);
    }
    void aimAt(LumoToolView* bar, eng::Node* node, float fx, float fy) {
        aim(bar, GameHarness::worldCentre(node), fx, fy);
    }
    void release() {
        game->engine().touchEnd(kFinger, finger);
        game->advance(0.4f);
    }

    // The cut's stroke: arms "tishi" at its start and passes its markers, or only `markers`.
    void cut(int markers = -1) {
        pick(styleBar(), "jiandao");
        eng::Node* path = ui("tishi");
        const auto& children = path->getChildren();
        const int count = markers < 0 ? static_cast<int>(children.size()) - 1 : markers;
        for (int i = 0; i <= count; ++i)
            aimAt(styleBar(), children[static_cast<size_t>(i)], -0.8f, 0.3f);
        release();
    }

    int sounds(const std::string& file) const { return game->audio().countEffects(file); }
    // Loop effects started and not stopped.
    int loopsPlaying() const {
        int n = 0;
        for (const eng::RecordingAudio::Effect& effect : game->audio().getEffects())
            n += effect.loop && effect.playing;
        return n;
    }
    bool nextShown() const { return LumoButtonLayer::getInstance()->getNextButton()->isVisible(); }

    std::unique_ptr<GameHarness> game;
    MakeHairView* salon = nullptr;
    eng::Vec2 finger;
};

// Tips of the washing tools, as fractions of their copies.
struct Tip {
    float x, y;
};
constexpr Tip kShampooTip{-0.3f, 0.3f};
constexpr Tip kShowerTip{-0.62f, 0.51f};
constexpr Tip kDryerTip{-0.8f, 0.26f};
constexpr Tip kCombTip{-0.3f, 0.3f};

}  // namespace hair_test
