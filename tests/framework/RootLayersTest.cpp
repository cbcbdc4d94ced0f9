// The root layers: the current screen, the back key, particles and the screen stars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/promo/TuiChuView.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameHarness.h"

namespace {

// Looks at the scene's direct children only and goes by node name, so a dialog nested deeper would
// not be counted.
size_t exitDialogs(eng::Scene* scene) {
    size_t n = 0;
    for (eng::Node* child : scene->getChildren())
        n += child->getName() == "tuichu_view";
    return n;
}

TEST(BackKey, Table) {
    struct Step {
        const char* what;
        bool consent;
        int presses;  // back-key releases
        size_t dialogs;
    };
    const Step steps[] = {
        {"before consent nothing opens", false, 1, 0},
        {"after consent one dialog opens", true, 1, 1},
        {"twice on one screen: still one", true, 2, 1},
    };
    for (const Step& s : steps) {
        // A fresh process per step keeps the consent setting and any open dialog of one step away
        // from the next.
        const int code = runInChildProcess([&] {
            GameHarness::Options options;
            options.consent = s.consent;
            GameHarness game(options);
            game.launch();
            // The map is opened only in the steps with consent; without it the back key is pressed
            // on whatever launch has put up.
            if (s.consent)
                LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
            // The presses follow one another with no explicit advance between them, so the second
            // one meets the dialog that the first has just opened.
            for (int i = 0; i < s.presses; ++i)
                game.pressBack();
            // The exit code tells which check failed: 2 is a wrong number of dialogs, 3 a dialog
            // that is not the scene's last child.
            if (exitDialogs(game.scene()) != s.dialogs)
                return 2;
            // The dialog lies above every layer and the banner placeholders.
            if (s.dialogs && game.scene()->getChildren().back()->getName() != "tuichu_view")
                return 3;
            return 0;
        });
        EXPECT_EQ(code, 0) << s.what;
    }
}

TEST(BackKey, OnlyTheReleaseOfTheBackKeyCounts) {
    GameHarness game(GameHarness::withConsent());
    game.launch();
    eng::TouchDispatcher& keys = eng::Engine::getInstance().getTouchDispatcher();
    // Key 6 is the one that opens the dialog. Pressing it and releasing another key, 5, must both
    // do nothing; releasing 6 is what counts.
    keys.keyPressed(6);
    keys.keyReleased(5);
    EXPECT_EQ(exitDialogs(game.scene()), 0u);
    keys.keyReleased(6);
    ASSERT_EQ(exitDialogs(game.scene()), 1u);

    // Closed, it can be opened again.
    auto* dialog = static_cast<TuiChuView*>(game.scene()->getChildByName("tuichu_view"));
    // Gives the dialog time to come in before its button is tapped. The buttons are children of
    // the dialog's UI node, not of the dialog itself.
    game.advance(0.5f);
    ASSERT_TRUE(game.tapNode(dialog->getUINode()->getChildByName("close")));
    // It slides out for 0.5 s, then it is gone.
    game.advance(0.6f);
    EXPECT_EQ(exitDialogs(game.scene()), 0u);
    game.pressBack();
    EXPECT_EQ(exitDialogs(game.scene()), 1u);
}

// Starts each test on the map scene with consent given. The effect layer's pointer is fetched when
// the fixture is constructed, before SetUp launches the game, so the tests rely on launch keeping
// that same layer object.
class EffectLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    }
    // Counts by type, because the effect layer also holds children that are not particle systems,
    // such as stars and the loading overlay.
    size_t particles() {
        size_t n = 0;
        for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
            n += dynamic_cast<eng::ParticleSystem*>(child) != nullptr;
        return n;
    }
    std::unique_ptr<GameHarness> game;
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
};

TEST_F(EffectLayerTest, ParticleAtANodeInsideAMovedScaledParent) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    LumoMainLayer::getInstance()->addChild(parent);
    eng::Node* node = eng::Node::create();
    node->setPosition(30, 40);
    parent->addChild(node);

    effects->addParticle("xiaoxing.plist", node);
    ASSERT_EQ(particles(), 1u);
    auto* particle = static_cast<eng::ParticleSystem*>(effects->getChildren().back());
    // The node's place is worked out through its parent: 100 + 2 * 30 = 160 and 200 + 2 * 40 =
    // 280. Copying the node's own (30, 40) would put the particle in the wrong spot.
    EXPECT_EQ(particle->getPosition(), eng::Vec2(160, 280));
    EXPECT_FLOAT_EQ(particle->getScale(), LumoScreenManager::getScreenSmallScale(680, 1024));
    EXPECT_TRUE(particle->isActive());
}

// Finished systems no longer pile up on a long stay; endless ones stay until the next switch.
TEST_F(EffectLayerTest, FinishedParticleSystemsAreRemoved) {
    // Declared first so that the directory lives until the test ends, since the endless system is
    // loaded from a file in it.
    eng::test::TempDir dir;
    std::ifstream shortOne(std::string(VELMORA_ASSET_DIR) + "/particle/xiaoxing.plist");
    std::string text((std::istreambuf_iterator<char>(shortOne)), std::istreambuf_iterator<char>());
    // The endless system is the shipped file with one value changed, a duration of -1 in place of
    // 0.5. The marker has to match the file's text exactly, line break and indent included; if the
    // file is laid out differently, the ASSERT stops the test before replace is called with npos,
    // which would throw.
    const std::string marker = "<key>duration</key>\n    <real>0.5</real>";
    ASSERT_NE(text.find(marker), std::string::npos);
    text.replace(text.find(marker), marker.size(), "<key>duration</key>\n    <real>-1</real>");
    const std::string endless = dir.write("endless.plist", text);

    for (int i = 0; i < 5; ++i)
        effects->addParticle("xiaoxing.plist", eng::Vec2(100, 100));
    effects->addParticle(endless, eng::Vec2(200, 200));
    EXPECT_EQ(particles(), 6u);
    // At 0.5 s the five short systems stop emitting, but the particles already out are still
    // alive, so all six systems must stay. After 2 s more those particles are gone too, and the
    // endless system is the one left.
    game->advance(0.5f);
    EXPECT_EQ(particles(), 6u);  // still showing particles
    game->advance(2);
    ASSERT_EQ(particles(), 1u);
    EXPECT_TRUE(static_cast<eng::ParticleSystem*>(effects->getChildren().back())->isActive());

    // A switch without the overlay clears the endless system at once; no frame runs before the
    // count.
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
    EXPECT_EQ(particles(), 0u);
}

TEST_F(EffectLayerTest, ScreenStarsKeepComingUntilTheLayerIsEmptied) {
    // A fixed seed makes the rand draws the same on every run.
    srand(7);
    effects->addScreenStar();
    // Recognises a star by its picture file, so other sprites on the layer do not count.
    auto stars = [&] {
        size_t n = 0;
        for (eng::Node* child : effects->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            n += sprite && sprite->getFile().find("xingxing.png") != std::string::npos;
        }
        return n;
    };
    game->advance(1.0f / 60);
    EXPECT_EQ(stars(), 1u);
    game->advance(3);
    // A star lives 1.1 s and one comes every 0.1 s.
    EXPECT_GE(stars(), 10u);
    EXPECT_LE(stars(), 12u);
    for (eng::Node* child : effects->getChildren()) {
        // The window is half open: 0 is allowed, 680 and 1024 are not.
        const eng::Vec2& p = child->getPosition();
        EXPECT_TRUE(p.x >= 0 && p.x < 680 && p.y >= 0 && p.y < 1024);
    }
    // Emptying the layer must end the supply as well as remove the stars. About ten new ones would
    // come due in the following second if it went on.
    effects->removeAllChildren();
    game->advance(1);
    EXPECT_EQ(stars(), 0u);
}

TEST(MainLayer, CurrentScreenReadsNullOnceItIsGone) {
    GameHarness game;
    game.launch();
    LumoMainLayer* main = LumoMainLayer::getInstance();
    // Adding null must leave the current screen where it is.
    main->addUINode(nullptr);
    ASSERT_NE(main->getUINode(), nullptr);
    // Clears the layer without going through addUINode, so the layer gets no direct notice that
    // its screen is gone. getUINode must still return null rather than a pointer to a destroyed
    // node.
    main->removeAllChildren();
    game.advance(0.1f);
    EXPECT_EQ(main->getUINode(), nullptr);
    LumoBaseView* screen = eng::createView<LumoBaseView>();
    main->addUINode(screen);
    EXPECT_EQ(main->getUINode(), screen);
    EXPECT_EQ(screen->getParent(), main);
}

}  // namespace

TEST(BackKey, TheExitDialogDimsTheScreenAndLeavesThroughTheJavaPart) {
    GameHarness game(GameHarness::withConsent());
    // Defined before launch so that the call made by the exit button is counted.
    game.defineJavaVoid("onExit");
    game.launch();
    game.pressBack();
    auto* dialog = static_cast<TuiChuView*>(game.scene()->getChildByName("tuichu_view"));
    ASSERT_NE(dialog, nullptr);
    // Waits for the gray layer to reach full opacity. It hangs on the dialog itself, while the
    // buttons hang on its UI node.
    game.advance(0.5f);
    eng::Node* gray = dialog->getChildByName("grayLayer");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->getOpacity(), 255);

    // A touch beside the buttons stays with the dialog and does nothing.
    EXPECT_TRUE(game.tap({20, 20}));
    EXPECT_EQ(exitDialogs(game.scene()), 1u);

    // The button makes one call to Java and leaves the dialog open: the game does not take it down
    // itself, as leaving is up to the Java part.
    ASSERT_TRUE(game.tapNode(dialog->getUINode()->getChildByName("tuichu")));
    EXPECT_EQ(game.javaCalls("onExit"), 1u);
    EXPECT_EQ(exitDialogs(game.scene()), 1u);
}
