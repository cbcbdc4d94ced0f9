// The shared game state, the sound manager and the interface language.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoSoundManager.h"
#include "tests/support/GameHarness.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(LumoData, StringVectorDropsEmptyPieces) {
    struct Case {
        const char* text;
        const char* separator;
        Pieces expected;
    };
    const Case cases[] = {
        {"com.a,,com.b,", ",", {"com.a", "com.b"}},
        {"com.a", ",", {"com.a"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"a;;b;c;;", ";;", {"a", "b;c"}},
        {";;;", ";;", {";"}},
        // No separator to split at: the text stays whole rather than looping for ever.
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumoData::getStringVector(c.text, c.separator), c.expected)
            << "\"" << c.text << "\" at \"" << c.separator << "\"";
}

TEST(LumoData, DefaultsBeforeAnyWrite) {
    LumoData* data = LumoData::getInstance();
    EXPECT_EQ(data->getYuPaoNum(), 0);
    EXPECT_EQ(data->getDressLianYiQun(), 6);
    EXPECT_EQ(data->getDressTouFa(), 1);
    EXPECT_EQ(data->getDressXieZi(), 1);
    EXPECT_EQ(data->getKouHong(), 1);
    EXPECT_EQ(data->getDressYanShi(), 0);
    EXPECT_EQ(data->getMapID(), 1);
    EXPECT_EQ(data->getSaveFace(), nullptr);
    EXPECT_FALSE(data->getBannerVisible());
    EXPECT_FALSE(data->getIsATInterstitialSuccess());
    EXPECT_TRUE(data->getAppList().empty());

    data->setAppList({"com.a", "com.b"});
    Pieces copy = data->getAppList();
    copy.push_back("com.c");
    EXPECT_EQ(data->getAppList().size(), 2u);
    data->setAppList(data->getAppList());
    EXPECT_EQ(data->getAppList(), (Pieces{"com.a", "com.b"}));
}

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.launch();
        // The start-up's one-shot sounds (the HUD's music button, the consent dialog) are not
        // what these cases count.
        game.audio().stopAllEffects();
    }
    std::vector<eng::RecordingAudio::Effect> playing() { return game.audio().getPlayingEffects(); }
    GameHarness game;
    LumoSoundManager* sound = LumoSoundManager::getInstance();
};

TEST_F(SoundManagerTest, LoopsStopOldestFirstAndUnknownNamesAreHarmless) {
    sound->onPlayLoopEffect("doudou.mp3");
    sound->onPlayLoopEffect("doudou.mp3");
    sound->onStopLoopEffect("doudou.mp3");
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_EQ(playing()[0].id, sound->getLoopEffects()[0].id);
    EXPECT_TRUE(playing()[0].loop);
    sound->onStopLoopEffect("lingling.mp3");
    EXPECT_EQ(playing().size(), 1u);
}

TEST_F(SoundManagerTest, SoundOffStopsAndForgetsLoopsAndMutesMusic) {
    sound->onPlayBgSound("sound/bg1.mp3");
    sound->onPlayLoopEffect("doudou.mp3");
    sound->onStopSound();
    EXPECT_TRUE(playing().empty());
    EXPECT_TRUE(sound->getLoopEffects().empty());
    EXPECT_EQ(game.audio().getMusic(), "sound/bg1.mp3");
    EXPECT_EQ(game.audio().getMusicVolume(), 0);
    sound->onStopLoopEffect("doudou.mp3");

    // Off: nothing new plays, a loop asked for now is not remembered, new music starts muted.
    sound->onPlayEffect("doudou.mp3");
    sound->onPlayLoopEffect("doudou.mp3");
    EXPECT_TRUE(playing().empty());
    EXPECT_TRUE(sound->getLoopEffects().empty());
    sound->onPlayBgSound("sound/bg2.mp3");
    EXPECT_EQ(game.audio().getMusicVolume(), 0);
    sound->onPlayBgSoundAD();
    EXPECT_EQ(game.audio().getMusicVolume(), 0);

    // On again: the playing track is heard at once; the forgotten loop does not come back.
    sound->onPlaySound();
    EXPECT_EQ(game.audio().getMusic(), "sound/bg2.mp3");
    EXPECT_EQ(game.audio().getMusicVolume(), 1);
    EXPECT_TRUE(playing().empty());
    EXPECT_TRUE(game.settings().getBool("sound_flag", false));
}

// The device's language answer, as the launch read on an empty store hands it on.
TEST(LanguageManager, DeviceAnswerTable) {
    struct Case {
        std::optional<std::string> answer;  // nullopt: no such Java method
        int current;
        std::optional<int> stored;
    };
    const Case cases[] = {
        {std::string("2"), 2, 2},
        {std::string(" +13 apples"), 13, 13},
        {std::string("abc"), 1, std::nullopt},
        {std::string(""), 1, std::nullopt},
        {std::string("0"), 1, std::nullopt},
        // Beyond the int range: clamped, no undefined overflow.
        {std::string("99999999999999999999"), INT_MAX, INT_MAX},
        {std::string("-99999999999999999999"), INT_MIN, INT_MIN},
        {std::nullopt, 1, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case c = cases[i];
        const int code = runInChildProcess([&] {
            GameHarness game;
            if (c.answer)
                game.defineJavaString("getLanguage", c.answer);
            game.launch();
            // Asked once, never again for an answer that reads as 0.
            if (c.answer && game.javaCalls("getLanguage") != 1)
                return 2;
            if (LanguageManager::getInstance()->getCurrentLanguage() != c.current)
                return 3;
            const bool has = game.settings().has("language");
            if (has != c.stored.has_value())
                return 4;
            if (has && game.settings().getInt("language", 0) != *c.stored)
                return 5;
            return 0;
        });
        EXPECT_EQ(code, 0) << "case " << i;
    }
}

}  // namespace
