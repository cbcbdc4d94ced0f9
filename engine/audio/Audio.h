#pragma once

#include <string>

namespace eng {

// The audio engine as the game uses it. Effect ids are strictly increasing from 1; a missing
// file still gets an id (and a log line).
class Audio {
  public:
    virtual ~Audio() = default;
    // Starts a music track; the previous one stops.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getMusicVolume() const = 0;
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
};

}  // namespace eng
