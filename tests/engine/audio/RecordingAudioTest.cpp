/*
 * Plays effects and music through RecordingAudio, which keeps its state and a list of call strings
 * that tests can compare. The fixture points the engine's file locator at a temporary directory
 * holding two sound files. A file that cannot be found is reported in the engine's log under the
 * asset tag, while the call itself is recorded like any other.
 */
#include "engine/audio/RecordingAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/storage/FileLocator.h"
#include "tests/engine/TempDir.h"

namespace eng {
namespace {

using test::TempDir;

class RecordingAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("sound/doudou.mp3", "x");
        dir_.write("sound/bg1.mp3", "x");
        FileLocator& files = Engine::getInstance().getFileLocator();
        files.setResourceRoot(dir_.path());
        // With this search path a bare name such as bg1.mp3 is found as well as sound/bg1.mp3, and
        // the music test relies on both forms.
        files.setSearchPaths({"sound"});
        // The log belongs to the shared engine, so lines left by earlier tests would upset the
        // counts.
        Engine::getInstance().getLog().clear();
    }

    static std::vector<std::string> assetLines() {
        std::vector<std::string> lines;
        for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries()) {
            // Other tags are skipped, so unrelated log output cannot break a test.
            if (entry.tag == kAssetLogTag)
                lines.push_back(entry.text);
        }
        return lines;
    }

    static std::vector<unsigned> playingIds(const RecordingAudio& audio) {
        std::vector<unsigned> ids;
        for (const RecordingAudio::Effect& effect : audio.getPlayingEffects()) {
            ids.push_back(effect.id);
        }
        return ids;
    }

    TempDir dir_;
};

TEST_F(RecordingAudioTest, EffectIdsStrictlyIncreaseAndAMissingFileStillGetsOne) {
    RecordingAudio audio;
    EXPECT_EQ(audio.playEffect("doudou.mp3", false, 1, 0, 1), 1u);
    EXPECT_EQ(audio.playEffect("missing.mp3", true, 1.5f, -0.5f, 0.25f), 2u);
    EXPECT_EQ(audio.playEffect("doudou.mp3", false, 1, 0, 1), 3u);

    std::vector<std::string> lines = assetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("missing.mp3"), std::string::npos);

    // Effects are stored in order of play from id 1, so index 1 holds id 2.
    const RecordingAudio::Effect& missing = audio.getEffects().at(1);
    EXPECT_EQ(missing.file, "missing.mp3");
    EXPECT_TRUE(missing.loop);
    EXPECT_EQ(missing.pitch, 1.5f);
    EXPECT_EQ(missing.pan, -0.5f);
    EXPECT_EQ(missing.gain, 0.25f);
    EXPECT_TRUE(missing.playing);

    audio.stopEffect(2);
    EXPECT_EQ(playingIds(audio), (std::vector<unsigned>{1, 3}));
    audio.stopAllEffects();
    EXPECT_TRUE(playingIds(audio).empty());
    EXPECT_EQ(audio.playEffect("doudou.mp3", false, 1, 0, 1), 4u);  // ids are never reused
    // Stopped effects stay in the list with playing off, so its size counts plays and not what is
    // sounding.
    EXPECT_EQ(audio.getEffects().size(), 4u);

    // The call strings carry the id, the file and a loop mark. Pitch, pan and gain are left out,
    // which is why they are checked on the effect above.
    EXPECT_EQ(audio.getCalls(),
              (std::vector<std::string>{"playEffect 1 doudou.mp3", "playEffect 2 missing.mp3 loop",
                                        "playEffect 3 doudou.mp3", "stopEffect 2", "stopAllEffects",
                                        "playEffect 4 doudou.mp3"}));
}

TEST_F(RecordingAudioTest, MusicStateFollowsTheCalls) {
    RecordingAudio audio;
    EXPECT_EQ(audio.getMusic(), "");
    audio.playMusic("sound/bg1.mp3", true);
    EXPECT_EQ(audio.getMusic(), "sound/bg1.mp3");
    EXPECT_TRUE(audio.isMusicLooping());
    audio.setMusicVolume(0);
    EXPECT_EQ(audio.getMusicVolume(), 0.0f);
    audio.playMusic("bg1.mp3", false);  // replaces the track; the volume stays
    EXPECT_FALSE(audio.isMusicLooping());
    EXPECT_EQ(audio.getMusicVolume(), 0.0f);
    audio.setMusicVolume(1);
    audio.stopMusic();
    // An empty name stands for no music, both before the first track and after a stop.
    EXPECT_EQ(audio.getMusic(), "");
    EXPECT_TRUE(assetLines().empty());
    EXPECT_EQ(audio.getCalls(),
              (std::vector<std::string>{"playMusic sound/bg1.mp3 loop", "setMusicVolume 0",
                                        "playMusic bg1.mp3", "setMusicVolume 1", "stopMusic"}));
}

}  // namespace
}  // namespace eng
