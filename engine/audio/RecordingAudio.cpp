/*
 * Stands in for a sound device by updating plain state and appending a text line for each playback
 * or volume call. Music is a single current track, while effects pile up in a list in which
 * stopping one only clears its playing flag. Queries read that list, so they still see effects
 * after clearCalls() has emptied the log.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/storage/FileLocator.h"

namespace eng {

namespace {

// A sound that cannot be found is still "played" (the game cannot tell), but leaves a line.
void checkSoundFile(const std::string& file) {
    // Only a warning: the caller goes on to record the sound as played.
    if (!Engine::getInstance().getFileLocator().isFileExist(file)) {
        ENG_LOGW(kAssetLogTag, "missing sound: %s", file.c_str());
    }
}

// %g drops trailing zeros, so 0.5 is logged as "0.5" and 1 as "1".
std::string formatFloat(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

}  // namespace

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    checkSoundFile(file);
    // Overwriting the name is what stops the previous track; no separate "stopMusic" line is
    // logged.
    music_ = file;
    musicLoop_ = loop;
    calls_.push_back("playMusic " + file + (loop ? " loop" : ""));
}

void RecordingAudio::stopMusic() {
    music_.clear();
    musicLoop_ = false;
    calls_.push_back("stopMusic");
}

void RecordingAudio::setMusicVolume(float volume) {
    // The log shows the clamped value: a request for 1.5 is logged as 1.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    calls_.push_back("setMusicVolume " + formatFloat(musicVolume_));
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    checkSoundFile(file);
    Effect effect;
    // Ids are not reused, even after an effect stops, so an old id cannot stop a newer sound.
    effect.id = nextId_++;
    effect.file = file;
    effect.loop = loop;
    effect.pitch = pitch;
    effect.pan = pan;
    effect.gain = gain;
    effects_.push_back(effect);
    calls_.push_back("playEffect " + std::to_string(effect.id) + " " + file +
                     (loop ? " loop" : ""));
    return effect.id;
}

// An unknown or already stopped id changes no effect, but the call is still logged.
void RecordingAudio::stopEffect(unsigned id) {
    for (Effect& effect : effects_) {
        if (effect.id == id)
            effect.playing = false;
    }
    calls_.push_back("stopEffect " + std::to_string(id));
}

void RecordingAudio::stopAllEffects() {
    for (Effect& effect : effects_)
        effect.playing = false;
    calls_.push_back("stopAllEffects");
}

// Returns copies in starting order. Nothing here ends an effect by time, so even one that does not
// loop counts as playing until it is stopped.
std::vector<RecordingAudio::Effect> RecordingAudio::getPlayingEffects() const {
    std::vector<Effect> playing;
    for (const Effect& effect : effects_) {
        if (effect.playing)
            playing.push_back(effect);
    }
    return playing;
}

// Counts stopped effects too, and matches the name exactly as it was passed to playEffect().
int RecordingAudio::countEffects(const std::string& file) const {
    int count = 0;
    for (const Effect& effect : effects_)
        count += effect.file == file ? 1 : 0;
    return count;
}

}  // namespace eng
