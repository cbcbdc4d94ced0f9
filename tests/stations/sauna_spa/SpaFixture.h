#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/LumoDropView.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementSocreView.h"
#include "stations/sauna_spa/SPAChuiJianView.h"
#include "stations/sauna_spa/SPAShiTouView.h"
#include "stations/sauna_spa/SPAToolView.h"
#include "stations/sauna_spa/SPAView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/StationDriver.h"

namespace spa_test {

constexpr float kFrame = 1.0f / 60.0f;
using Pixel = std::array<uint8_t, 3>;
// The fill colours of the back's two pictures (assets/2/1/pictures.txt).
constexpr Pixel kClean{0xf2, 0xc6, 0xa4};
constexpr Pixel kScrubbed{0x5f, 0xae, 0x4e};

template <class View>
View* childOfType(eng::Node* parent) {
    for (eng::Node* child : parent->getChildren()) {
        if (auto* view = dynamic_cast<View*>(child))
            return view;
    }
    return nullptr;
}

class SpaTest : public ::testing::Test {
  protected:
    void open(const GameHarness::Options& options = GameHarness::withConsent()) {
        game = std::make_unique<GameHarness>(options);
        game->launch();
        // The HUD folds its gear menu at start; it holds touches until that is over.
        game->advance(1);
        enter();
    }
    void enter() {
        spa = enterScene<SPAView>(*game, SCENE_SPA);
        ASSERT_NE(spa, nullptr);
        bar = spa->getToolView();
        ASSERT_NE(bar, nullptr);
    }
    // Straight to a step, past the first one's delay.
    void at(SPA_STEP step) {
        game->advance(SPAView::kFirstStepDelay);
        spa->changeStep(step);
    }
    SPA_STEP step() const { return spa->getCurrentStep(); }
    eng::Node* bed(const char* name) const { return spa->getBedNode(name); }
    eng::Node* tool(const char* name) const { return bar->getGroup("tool1")->getChildByName(name); }
    std::vector<eng::Node*> children(const char* group) const { return bed(group)->getChildren(); }
    eng::EngineHarness& engine() { return game->engine(); }
    int sounds(const std::string& file) const { return game->audio().countEffects(file); }
    bool looping(const std::string& name) const {
        for (const LOOPEFFECT& loop : LumoSoundManager::getInstance()->getLoopEffects())
            if (loop.name == name)
                return true;
        return false;
    }
    void tapAt(const eng::Vec2& point) {
        engine().touchBegin(kFinger, point);
        engine().advanceFrames(1);
        engine().touchEnd(kFinger, point);
        engine().advanceFrames(1);
    }
    void tap(eng::Node* node) { tapAt(GameHarness::worldCentre(node)); }

    // A drag as a finger makes it: press on the bar's item, hold while the copy grows and the bed
    // zooms, then glide so the tool's tip passes over each target in turn, and lift.
    void press(eng::Node* item) {
        finger_ = GameHarness::worldCentre(item);
        engine().touchBegin(kFinger, finger_);
        game->advance(0.5f);
    }
    void glideTipTo(const eng::Vec2& target, int frames = 8) {
        const eng::Vec2 offset = bar->getTipPoint(finger_) - finger_;
        const eng::Vec2 from = finger_;
        const eng::Vec2 to = target - offset;
        for (int k = 1; k <= frames; ++k) {
            finger_ = from + (to - from) * (static_cast<float>(k) / frames);
            engine().touchMove(kFinger, finger_);
            engine().advanceFrames(1);
        }
    }
    // Lifts and waits out the copy's flight back, during which no new touch is taken.
    void lift() {
        engine().touchEnd(kFinger, finger_);
        engine().advanceFrames(1);
        game->advance(LumoDropView::kFlyBackDuration + kFrame);
    }
    void drag(eng::Node* item, const std::vector<eng::Node*>& targets) {
        press(item);
        for (eng::Node* target : targets)
            glideTipTo(GameHarness::worldCentre(target));
        lift();
    }

    // The back's painted pixel at (x, y) of its picture (y up), as the painting service holds it.
    Pixel back(int x, int y) const {
        const eng::Image* image = LumoDrawManager::getInstance()->getInitImage();
        const size_t i = (static_cast<size_t>(image->height - y) * image->width + x) * 4;
        return {image->pixels[i], image->pixels[i + 1], image->pixels[i + 2]};
    }
    eng::Vec2 backPoint(float x, float y) const {
        return bed("bei")->convertToWorldSpace(eng::Vec2(x, y));
    }

    static constexpr int kFinger = 7;
    std::unique_ptr<GameHarness> game;
    SPAView* spa = nullptr;
    SPAToolView* bar = nullptr;
    eng::Vec2 finger_;
};

}  // namespace spa_test
