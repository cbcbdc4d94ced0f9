#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace eng {

// Headless audio: keeps the state a listener would hear and a log of calls for tests.
class RecordingAudio : public Audio {
  public:
    struct Effect {
        unsigned id = 0;
        std::string file;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        bool playing = true;
    };

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return musicVolume_; }
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    const std::string& getMusic() const { return music_; }  // empty when none plays
    bool isMusicLooping() const { return musicLoop_; }
    const std::vector<Effect>& getEffects() const { return effects_; }  // every effect ever played
    std::vector<Effect> getPlayingEffects() const;
    // How often the effect `file` was started.
    int countEffects(const std::string& file) const;
    // One line per call, e.g. "playMusic sound/bg1.mp3 loop", "playEffect 3 doudou.mp3".
    const std::vector<std::string>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

  private:
    std::string music_;
    bool musicLoop_ = false;
    float musicVolume_ = 1;
    unsigned nextId_ = 1;
    std::vector<Effect> effects_;
    std::vector<std::string> calls_;
};

}  // namespace eng
