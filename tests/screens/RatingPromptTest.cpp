// The rating prompt: every third check of a run until confirmed, confirm reaching the Java part
// once and surviving a restart, and the English pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Sprite.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/PingFenManager.h"
#include "screens/PingFenView.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameHarness.h"

namespace {

// Drives the rating prompt inside a launched game: the tests call the manager's check directly,
// look for the prompt among the UI layer's children, tap its buttons through the harness, then
// read back the settings and the count of Java calls. The restart and language cases launch each
// game in its own child process, so one game's in-memory state cannot reach the next. A child
// reports by its return code, and a shared temporary directory carries the settings across the
// restart.
constexpr float kFrame = 1.0f / 60.0f;

// Null means no prompt is attached, so the tests use this both to find the view and to prove it
// has gone. A prompt still popping out may be found too.
PingFenView* prompt() {
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
        if (auto* view = dynamic_cast<PingFenView*>(child))
            return view;
    return nullptr;
}

// The view must be non-null and its layout must have a "bg" node, since neither lookup is checked
// here.
eng::Node* button(PingFenView* view, const std::string& name) {
    return view->getUINode()->getChildByName("bg")->getChildByName(name);
}

std::unique_ptr<GameHarness> launchGame(const std::string& settingsDir = "") {
    GameHarness::Options options;
    options.consent = true;
    options.settingsDir = settingsDir;
    auto game = std::make_unique<GameHarness>(options);
    game->defineJavaVoid("onCommon");
    game->launch();
    // The HUD folds its gear menu in its first 0.3 s.
    game->advance(0.5f);
    return game;
}

TEST(RatingPrompt, EveryThirdCheckShowsItUntilConfirmed) {
    auto game = launchGame();
    PingFenManager* manager = PingFenManager::getInstance();
    // Indexed by check - 1: checks 3 and 6 show the prompt, so dismissing it at 3 starts another
    // full cycle of three.
    const bool expected[] = {false, false, true, false, false, true};
    for (int check = 1; check <= 6; ++check) {
        EXPECT_EQ(manager->check_add_pingfen(), expected[check - 1]) << check;
        PingFenView* view = prompt();
        ASSERT_EQ(view != nullptr, expected[check - 1]) << check;
        if (!view)
            continue;
        // A press outside the buttons is swallowed and does nothing.
        EXPECT_TRUE(game->tap({3, 3}));
        EXPECT_EQ(prompt(), view);
        // Cancel and close dismiss it without storing anything.
        EXPECT_TRUE(game->tapNode(button(view, check == 3 ? "quxiao" : "close")));
        // Lets the dismissal finish, so the prompt has left the layer before the next check.
        game->advance(0.5f + 2 * kFrame);
        EXPECT_EQ(prompt(), nullptr) << check;
    }
    // Tests for the key itself, because a stored false would also count as a write.
    EXPECT_FALSE(game->settings().has("has_pingfen"));
    EXPECT_EQ(game->javaCalls("onCommon"), 0u);
}

TEST(RatingPrompt, ConfirmCallsJavaOnceAndHoldsAcrossARestart) {
    eng::test::TempDir dir;
    const int first = runInChildProcess([&] {
        auto game = launchGame(dir.path());
        for (int check = 0; check < 3; ++check)
            PingFenManager::getInstance()->check_add_pingfen();
        PingFenView* view = prompt();
        if (!view)
            return 2;
        // The prompt is destroyed while popping out, so a raw pointer could not be tested
        // afterwards.
        eng::WeakPtr<PingFenView> alive(view);
        game->tapNode(button(view, "queren"));
        // A second tap on confirm while it pops out.
        game->advance(0.1f);
        game->tapNode(button(view, "queren"));
        EXPECT_EQ(game->javaCalls("onCommon"), 1u);
        EXPECT_TRUE(game->settings().getBool("has_pingfen", false));
        game->advance(0.5f);
        EXPECT_EQ(alive.get(), nullptr);
        // The counter still cycles, but nothing more is shown in this run.
        for (int check = 0; check < 3; ++check)
            EXPECT_FALSE(PingFenManager::getInstance()->check_add_pingfen());
        return 0;
    });
    ASSERT_EQ(first, 0);

    // Same directory but a fresh process, so only the stored flag can hold the prompt back. Six
    // checks cover two full cycles of three.
    const int second = runInChildProcess([&] {
        auto game = launchGame(dir.path());
        for (int check = 0; check < 6; ++check)
            EXPECT_FALSE(PingFenManager::getInstance()->check_add_pingfen());
        return prompt() ? 3 : 0;
    });
    EXPECT_EQ(second, 0);
}

TEST(RatingPrompt, PicturesAreEnglishUnlessTheLanguageIsChinese) {
    struct Case {
        int language;
        const char* pictures[4];
    } cases[] = {
        {1,
         {"pingfen_res/biaoti.png", "pingfen_res/neirong.png", "pingfen_res/queren.png",
          "pingfen_res/quxiao.png"}},
        {2,
         {"pingfen_res/w_yingwen_1.png", "pingfen_res/w_yingwen_2.png",
          "pingfen_res/w_yingwen_3.png", "pingfen_res/w_yingwen_4.png"}},
        {11,
         {"pingfen_res/w_yingwen_1.png", "pingfen_res/w_yingwen_2.png",
          "pingfen_res/w_yingwen_3.png", "pingfen_res/w_yingwen_4.png"}},
    };
    // Same order as the pictures in each case, as both are read with one index.
    const char* names[] = {"biaoti", "neirong", "queren", "quxiao"};
    for (const Case& c : cases) {
        const int code = runInChildProcess([&] {
            GameHarness game(GameHarness::withConsent());
            // Stored before launch, because the launch reads the language.
            game.settings().setInt("language", c.language);
            game.launch();
            for (int check = 0; check < 3; ++check)
                PingFenManager::getInstance()->check_add_pingfen();
            PingFenView* view = prompt();
            if (!view)
                return 2;
            for (int i = 0; i < 4; ++i) {
                // A node that is missing or not a sprite yields an empty name, which fails the
                // comparison instead of crashing.
                auto* sprite = dynamic_cast<eng::Sprite*>(button(view, names[i]));
                EXPECT_EQ(sprite ? sprite->getFile() : "", c.pictures[i]) << names[i];
            }
            return 0;
        });
        EXPECT_EQ(code, 0) << "language " << c.language;
    }
}

}  // namespace
