// The spa as a player meets it: every step played with touches and engine time, the tool bar's
// grab and tip, the swipe, the painted back, the shoulder tapping and the stone picker.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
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

namespace {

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
        LumoScreenManager::getInstance()->changeScene(SCENE_SPA, false);
        game->advance(kFrame);
        spa = dynamic_cast<SPAView*>(LumoMainLayer::getInstance()->getUINode());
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
    size_t sounds(const std::string& file) const {
        size_t n = 0;
        for (const auto& effect : game->audio().getEffects())
            n += effect.file == file;
        return n;
    }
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

TEST_F(SpaTest, PlaythroughFromTheShowerToTheStageCompletePopUpAndTheMap) {
    open();
    const int pointsBefore = AchievementManager::getInstance()->getAchievementNum();
    EXPECT_FALSE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());
    game->advance(1.4f);
    EXPECT_EQ(step(), SPA_STEP_START);
    game->advance(0.15f);
    ASSERT_EQ(step(), SPA_STEP_SHOWER);

    // The shower over every drop and patch; the spray sounds while it is dragged.
    press(tool("pentou"));
    EXPECT_TRUE(looping("pentou.mp3"));
    for (eng::Node* drop : children("shui"))
        glideTipTo(GameHarness::worldCentre(drop));
    lift();
    EXPECT_FALSE(looping("pentou.mp3"));
    ASSERT_EQ(step(), SPA_STEP_TOWEL_DRY);
    EXPECT_EQ(children("shui")[1]->getChildrenCount(), 1u);  // the patch drips

    game->advance(0.6f);  // the drops have faded in
    drag(tool("maojin"), children("shui"));
    ASSERT_EQ(step(), SPA_STEP_SCRUB);
    EXPECT_EQ(children("shui")[1]->getChildrenCount(), 0u);

    drag(tool("songzhi"), children("flag"));
    ASSERT_EQ(step(), SPA_STEP_TOWEL_CLEAN);
    EXPECT_GT(sounds("shua.mp3"), 0u);
    drag(tool("maojin"), children("flag"));
    ASSERT_EQ(step(), SPA_STEP_BIG_TOWEL);

    // The big towel lays the bed's towel during the drag.
    press(tool("damaojin"));
    glideTipTo(GameHarness::worldCentre(bed("maojin")));
    EXPECT_EQ(step(), SPA_STEP_TAP_TOWEL);
    EXPECT_EQ(bed("maojin")->getOpacity(), SPAView::kDone);
    lift();

    tap(bed("maojin"));
    ASSERT_EQ(step(), SPA_STEP_MASSAGE);
    // The massage runs 2 s from the moment the hand reaches the back.
    press(tool("shou"));
    glideTipTo(GameHarness::worldCentre(bed("bei")));
    EXPECT_EQ(tool("shou")->getOpacity(), 0);
    game->advance(1.85f);
    EXPECT_EQ(step(), SPA_STEP_MASSAGE);
    game->advance(0.2f);
    ASSERT_EQ(step(), SPA_STEP_SWIPE_TOWEL);
    lift();

    const eng::Vec2 towel = GameHarness::worldCentre(bed("maojin"));
    engine().touchBegin(kFinger, towel);
    engine().touchEnd(kFinger, towel + eng::Vec2(150, 0));
    game->advance(0.55f);
    ASSERT_EQ(step(), SPA_STEP_TAP_SHOULDER);

    tap(bed("jianbang"));
    SPAChuiJianView* tapping = childOfType<SPAChuiJianView>(spa);
    ASSERT_NE(tapping, nullptr);
    game->advance(0.5f);
    for (eng::Node* spot : tapping->getUINode()->getChildByName("tishi")->getChildren()) {
        tap(spot);
        game->advance(2.05f);
    }
    game->advance(0.5f);
    ASSERT_EQ(step(), SPA_STEP_STONES);

    SPAShiTouView* picker = childOfType<SPAShiTouView>(spa);
    ASSERT_NE(picker, nullptr);
    game->advance(0.5f);
    for (eng::Node* stone : picker->getUINode()->getChildren())
        if (stone->getName() == "shitou")
            tap(stone);
    game->advance(1.8f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
    const std::vector<eng::Node*> slots = children("shitou");
    const std::vector<eng::Node*> tray = bar->getGroup("tool2")->getChildren();
    // Nearest slots first: a stone takes the first free slot its tip passes.
    for (size_t i = tray.size(); i-- > 0;)
        drag(tray[i], {slots[i]});
    ASSERT_EQ(step(), SPA_STEP_TIMER);
    EXPECT_TRUE(looping("biao.mp3"));
    game->advance(2.95f);
    ASSERT_EQ(step(), SPA_STEP_STONES_OFF);
    EXPECT_FALSE(looping("biao.mp3"));

    for (eng::Node* stone : slots)
        tap(stone);
    ASSERT_EQ(step(), SPA_STEP_DONE);
    EXPECT_EQ(sounds("xiao.mp3"), 1u);
    EXPECT_NE(childOfType<AchievementSocreView>(spa), nullptr);
    EXPECT_TRUE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());
    game->advance(0.3f);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), pointsBefore + 10);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), pointsBefore + 10);

    game->advance(3);
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(2.5f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}

}  // namespace
