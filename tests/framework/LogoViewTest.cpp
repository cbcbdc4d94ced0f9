// The logo screen's splash path and how the overlay's and the logo's pictures fit three window
// shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/scene/Node.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LoadingView.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "screens/HomeView.h"
#include "tests/support/GameHarness.h"

namespace {

// showSplash is defined before launch because the logo screen is already current when launch
// returns, and the tests count calls from that moment on. The caller owns the returned game.
std::unique_ptr<GameHarness> launchWithConsent(const eng::Size& window = {680, 1024}) {
    GameHarness::Options options;
    options.consent = true;
    options.window = window;
    auto game = std::make_unique<GameHarness>(options);
    game->defineJavaVoid("showSplash");
    game->launch();
    return game;
}

TEST(LogoView, SplashAfterHalfASecondThenTheTitleScreen) {
    auto game = launchWithConsent();
    LumoScreenManager* screens = LumoScreenManager::getInstance();
    ASSERT_EQ(screens->getCurrentScene(), SCENE_LOGO);
    // Built at once, without the overlay.
    ASSERT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    // The two steps straddle the half second: 0.45 s is too early for the splash, and 0.45 + 0.1 =
    // 0.55 s is past it.
    game->advance(0.45f);
    EXPECT_EQ(game->javaCalls("showSplash"), 0u);
    game->advance(0.1f);
    EXPECT_EQ(game->javaCalls("showSplash"), 1u);
    // Nothing times out while the splash shows.
    game->advance(20);
    EXPECT_EQ(game->javaCalls("showSplash"), 1u);
    EXPECT_EQ(screens->getCurrentScene(), SCENE_LOGO);

    // Stands in for the Java side reporting that the splash was closed. The logo screen waits for
    // this call and then a little longer: it is still current 0.25 s later and has handed over by
    // 0.35 s.
    LumoJavaCallbacks::onSplashClose();
    game->advance(0.25f);
    EXPECT_EQ(screens->getCurrentScene(), SCENE_LOGO);
    game->advance(0.1f);
    EXPECT_EQ(screens->getCurrentScene(), SCENE_HOME);
    EXPECT_NE(LumoEffectLayer::getInstance()->getChildren().size(), 0u);
    // The title scene is already current, but its view is built later, behind the overlay. By now
    // 1.35 s have passed since the splash closed, which is enough for the build.
    game->advance(1);
    EXPECT_NE(dynamic_cast<HomeView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
}

TEST(LogoView, PicturesFitThreeWindowShapes) {
    struct Row {
        eng::Size window;
        float coverScale, logoScale;  // the logo screen: background covers, 643 x 571 logo fits
        float stretchX, stretchY, fitScale;  // the overlay: background stretched, logo fitted
    };
    // Covering takes the larger of the two ratios, fitting the smaller. For 720 x 1600 the cover
    // scale is max(720/680 = 1.06, 1600/1024 = 1.56) = 1.56, and the logo scale is min(720/643 =
    // 1.12, 1600/571 = 2.80) = 1.12. For 1024 x 768 the height limits the logo instead: min(1.59,
    // 1.35) = 1.35.
    const Row rows[] = {
        {{680, 1024}, 1, 680.0f / 643, 1, 1, 1},
        {{720, 1600}, 1600.0f / 1024, 720.0f / 643, 720.0f / 680, 1600.0f / 1024, 720.0f / 680},
        {{1024, 768}, 1024.0f / 680, 768.0f / 571, 1024.0f / 680, 0.75f, 0.75f},
    };
    for (const Row& row : rows) {
        // Runs each window shape in a child process of its own, so a game launched for one size
        // leaves no singletons or layers behind for the next.
        const int code = runInChildProcess([&] {
            auto game = launchWithConsent(row.window);
            const float cx = row.window.width / 2, cy = row.window.height / 2;
            auto check = [&](eng::Node* picture, float sx, float sy) {
                // Records a missing picture as a failure, then returns before the pointer is used.
                EXPECT_NE(picture, nullptr);
                if (!picture)
                    return;
                EXPECT_NEAR(picture->getScaleX(), sx, 1e-4) << picture->getName();
                EXPECT_NEAR(picture->getScaleY(), sy, 1e-4) << picture->getName();
                EXPECT_FLOAT_EQ(picture->getPositionX(), cx) << picture->getName();
                EXPECT_FLOAT_EQ(picture->getPositionY(), cy) << picture->getName();
            };
            eng::Node* logo = LumoMainLayer::getInstance()->getUINode();
            const auto& logoChildren = logo->getChildren();
            EXPECT_EQ(logoChildren.size(), 2u);
            check(logo->getChildByName("logo_bj"), row.coverScale, row.coverScale);
            check(logo->getChildByName("logo_quil"), row.logoScale, row.logoScale);
            // The background is drawn first.
            EXPECT_EQ(logoChildren.front()->getName(), "logo_bj");
            eng::Node* quil = logo->getChildByName("logo_quil");
            // The 0.01 allows for float rounding: the side that limits the logo comes out equal to
            // the window, as in 643 * (680 / 643).
            EXPECT_LE(quil->getContentSize().width * row.logoScale, row.window.width + 0.01f);
            EXPECT_LE(quil->getContentSize().height * row.logoScale, row.window.height + 0.01f);

            LumoScreenManager::getInstance()->changeScene(SCENE_HOME, true);
            LoadingView* overlay = nullptr;
            for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
                overlay = overlay ? overlay : dynamic_cast<LoadingView*>(child);
            // EXPECT with an explicit return, because ASSERT returns without a value and this
            // lambda has to return an int.
            EXPECT_NE(overlay, nullptr);
            if (!overlay)
                return 2;
            EXPECT_EQ(overlay->getLocalZOrder(), 200);
            check(overlay->getChildByName("logo_bj"), row.stretchX, row.stretchY);
            check(overlay->getChildByName("logo_cn"), row.fitScale, row.fitScale);
            // Read before a frame has run, so this is the start of the fade-in; 0.55 s later the
            // same background must be fully opaque.
            EXPECT_EQ(overlay->getChildByName("logo_bj")->getOpacity(), 0);
            game->advance(0.55f);
            EXPECT_EQ(overlay->getChildByName("logo_bj")->getOpacity(), 255);
            return 0;
        });
        EXPECT_EQ(code, 0) << row.window.width << " x " << row.window.height;
    }
}

}  // namespace
