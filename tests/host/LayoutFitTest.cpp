// Every station played on the lift the desktop host gives it (its banner height of 100) at three
// window shapes: every finger the steps need lands inside the window and off the banner's strip,
// and what the steps ask the player to touch or show them lies there too.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/views/LumoMainLayer.h"
#include "host/DesktopJava.h"
#include "platform/bridge/LumoSDKManager.h"
#include "screens/AchievementSocreView.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"
#include "tests/support/VisibleArea.h"

namespace {

struct Shape {
    const char* name;
    eng::Size window;
};
const Shape kShapes[] = {
    {"design", {680, 1024}},
    {"tall", {720, 1560}},
    {"wide", {1536, 2048}},
};
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name << " " << shape.window.width << " x " << shape.window.height;
}
std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    return info.param.name;
}

// The host's banner answer and the lift it gives.
const float kLift =
    std::stof(host::DesktopJava::kBannerHeight) + LumoSDKManager::kBannerHeightOffset;

GameHarness::Options liftedOn(const Shape& shape) {
    GameHarness::Options options = GameHarness::withConsent();
    options.window = shape.window;
    options.bannerHeight = host::DesktopJava::kBannerHeight;
    return options;
}

// The station is lifted as on the host and every touch from here on is checked.
void expectLiftedAndGuard(GameHarness& game) {
    EXPECT_FLOAT_EQ(LumoMainLayer::getInstance()->getPositionY(), kLift);
    EXPECT_FLOAT_EQ(VisibleArea::current().getMinY(), kLift);
    VisibleArea::guardTouches(game);
}

// The stage-complete pop-up a station ends with: its title bar and stars are in sight.
void expectStageCompleteShown(eng::Node* station) {
    AchievementSocreView* popUp = nullptr;
    for (eng::Node* child : station->getChildren())
        popUp = popUp ? popUp : dynamic_cast<AchievementSocreView*>(child);
    ASSERT_NE(popUp, nullptr);
    auto* bar = dynamic_cast<LumoBaseView*>(popUp->getChildByName("title"));
    ASSERT_NE(bar, nullptr);
    for (const char* part : {"title/di", "title/progress", "title/num", "title/end"})
        EXPECT_TRUE(VisibleArea::shows(bar->findUINode(part)));
}

class SaunaFit : public sauna_test::SaunaFixture, public ::testing::WithParamInterface<Shape> {
  protected:
    GameHarness::Options harnessOptions() const override { return liftedOn(GetParam()); }
    void SetUp() override {
        SaunaFixture::SetUp();
        expectLiftedAndGuard(*game);
    }
};

TEST_P(SaunaFit, EveryStepInSight) {
    playTo(SAUNA_STEP_DONE);
    expectStageCompleteShown(sauna);
}
INSTANTIATE_TEST_SUITE_P(Shapes, SaunaFit, ::testing::ValuesIn(kShapes), shapeName);

}  // namespace
