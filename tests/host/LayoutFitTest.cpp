// Every station played on the lift the desktop host gives it (its banner height of 100) at three
// window shapes: every finger the steps need lands inside the window and off the banner's strip,
// and what the steps ask the player to touch or show them lies there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "framework/managers/LumoData.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "host/DesktopJava.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AddMoreView.h"
#include "platform/promo/MoreGamesView.h"
#include "screens/AchievementSocreView.h"
#include "stations/makeover/ShowView.h"
#include "tests/stations/makeover/MakeoverFixture.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"
#include "tests/support/PromoService.h"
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

// The show with a look worn from the head ornament to the shoes: the stage, the panel's close,
// the drum-roll and the grade with its turning rays, then the girl dragged and tapped.
class ShowFit : public makeover_test::MakeoverTest, public ::testing::WithParamInterface<Shape> {
  protected:
    static eng::Node* part(const char* name) {
        auto* show = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
        eng::Node* girl = show ? show->getUINode()->getChildByName("girl") : nullptr;
        eng::Node* container = girl ? girl->getChildByName(name) : nullptr;
        return container && container->getChildrenCount() > 0 ? container->getChildren().front()
                                                              : nullptr;
    }
};

TEST_P(ShowFit, TheLookTheGradeAndItsRaysInSight) {
    start(liftedOn(GetParam()));
    LumoData* data = LumoData::getInstance();
    data->setDressTouFa(3);
    data->setDressTouShi(3);
    data->setDressXiangLian(2);
    data->setDressXieZi(1);
    data->setDressYanShi(2);
    enter(SCENE_SHOW);
    auto* show = dynamic_cast<ShowView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(show, nullptr);
    expectLiftedAndGuard(*game);
    for (const char* name : {"toushi", "toufa_qian", "yanshi", "xianglian", "xie"})
        EXPECT_TRUE(VisibleArea::shows(part(name))) << name;

    game->advance(ShowView::kPanelDelay + 0.6f);
    auto* panel =
        dynamic_cast<LumoBaseView*>(LumoUiLayer::getInstance()->getChildByName("cai_view"));
    ASSERT_NE(panel, nullptr);
    eng::Node* close = panel->findUINode("bg/btn_close");
    ASSERT_TRUE(VisibleArea::shows(close));
    ASSERT_TRUE(game->tapNode(close));
    game->advance(4);

    eng::Node* group = show->getUINode()->getChildByName("pingfen");
    ASSERT_TRUE(group->isVisible());
    for (eng::Node* grade : group->getChildren()) {
        if (grade->getName() == "pingfen" && grade->isVisible()) {
            EXPECT_TRUE(VisibleArea::shows(grade)) << "grade " << grade->getTag();
        }
    }
    // The rays turn: the box of every turn they take.
    eng::Node* rays = group->getChildByName("guang");
    const eng::Rect box = VisibleArea::worldBox(rays);
    const eng::Vec2 centre(box.getMidX(), box.getMidY());
    const float reach = rays->getContentSize().width * 0.5f * std::sqrt(2.0f) *
                        LumoScreenManager::getScreenNodeScaleX(rays);
    const eng::Rect area = VisibleArea::current();
    EXPECT_TRUE(area.containsPoint(centre - eng::Vec2(reach, reach)) &&
                area.containsPoint(centre + eng::Vec2(reach, reach)))
        << "rays about (" << centre.x << ", " << centre.y << ") reach " << reach;

    eng::Node* girl = show->getUINode()->getChildByName("girl");
    const eng::Vec2 from = GameHarness::worldCentre(girl);
    game->engine().drag({from, from - eng::Vec2(40, 20)}, 0.3f, 5);
    game->engine().tap(GameHarness::worldCentre(girl), 6);
    game->advance(0.2f);
    EXPECT_TRUE(VisibleArea::shows(part("toushi")));
}
INSTANTIATE_TEST_SUITE_P(Shapes, ShowFit, ::testing::ValuesIn(kShapes), shapeName);

// The title screen (no banner there) once the three promoted apps have popped out: each app's
// press circle and press area lie inside the window and clear of the start button, so every
// press on the start button starts the game.
class TitleFit : public ::testing::TestWithParam<Shape> {};

TEST_P(TitleFit, ThePopOutAppsPressAreasLieInsideTheWindowAndOffTheStartButton) {
    GameHarness game(liftedOn(GetParam()));
    game.defineJavaVoid("onApp");
    game.launch();
    game.http().failTo("http_yinsizhengce", "not here");
    promo_service::loadAll(game, 1, 3, 5);
    LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
    game.advance(2.05f);
    VisibleArea::guardTouches(game);
    auto* home = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(home, nullptr);
    MoreGamesView* button = nullptr;
    for (eng::Node* node : home->getChildren())
        button = button ? button : dynamic_cast<MoreGamesView*>(node);
    ASSERT_NE(button, nullptr);
    auto* popOut =
        dynamic_cast<AddMoreView*>(button->findUINode("moregames")->getChildByName("addMoreView"));
    ASSERT_NE(popOut, nullptr);
    eng::Node* start = home->getUINode()->getChildByName("start");
    ASSERT_TRUE(VisibleArea::shows(start));
    const eng::Rect startBox = VisibleArea::worldBox(start);

    const eng::Rect window = VisibleArea::current();
    for (eng::Node* slot : popOut->findUINode("root")->getChildren()) {
        SCOPED_TRACE("app " + std::to_string(slot->getTag()));
        const eng::Vec2 centre = slot->getParent()->convertToWorldSpace(slot->getPosition());
        const float radius =
            (slot->getParent()->convertToWorldSpace(slot->getPosition() +
                                                    eng::Vec2(AddMoreView::kHitDiameter / 2, 0)) -
             centre)
                .x;
        EXPECT_TRUE(window.containsPoint(centre - eng::Vec2(radius, radius)) &&
                    window.containsPoint(centre + eng::Vec2(radius, radius)))
            << "press circle at (" << centre.x << ", " << centre.y << ") r " << radius;
        const eng::Vec2 nearest(std::clamp(centre.x, startBox.getMinX(), startBox.getMaxX()),
                                std::clamp(centre.y, startBox.getMinY(), startBox.getMaxY()));
        EXPECT_GE((nearest - centre).length(), radius)
            << "the press circle reaches the start button";
        eng::Node* area = popOut->findUINode("anzhuang_root")->getChildByTag(slot->getTag());
        EXPECT_TRUE(VisibleArea::shows(area));
        EXPECT_FALSE(VisibleArea::worldBox(area).intersectsRect(startBox));
    }

    // A press anywhere on the start button, its corners too, opens no app and starts the game;
    // first the one a player made at (260, 230) of the design window.
    const eng::Vec2 presses[] = {{0.19f, 0.32f}, {0.05f, 0.05f}, {0.95f, 0.05f},
                                 {0.05f, 0.95f}, {0.95f, 0.95f}, {0.5f, 0.5f}};
    for (const eng::Vec2& f : presses) {
        const eng::Vec2 at(startBox.getMinX() + f.x * startBox.size.width,
                           startBox.getMinY() + f.y * startBox.size.height);
        game.engine().touchBegin(1, at);
        game.engine().touchEnd(1, at);
        EXPECT_EQ(game.javaCalls("onApp"), 0u) << at.x << ", " << at.y;
    }
    game.advance(1.5f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}
INSTANTIATE_TEST_SUITE_P(Shapes, TitleFit, ::testing::ValuesIn(kShapes), shapeName);

}  // namespace
