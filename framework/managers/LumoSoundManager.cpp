/*
 * Passes music and effect requests to the engine's audio object under one sound flag. Effects
 * asked for while the flag is off are dropped, but music is started regardless and only turned
 * down to volume 0, so onPlaySound can bring it back by volume alone. Looping effects are
 * remembered by name together with the id the engine returned, since stopping one needs that id.
 */
#include "framework/managers/LumoSoundManager.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "framework/managers/LumoLocalManager.h"

namespace {
eng::Audio& audio() {
    return eng::Engine::getInstance().getAudio();
}
}  // namespace

LumoSoundManager* LumoSoundManager::getInstance() {
    static LumoSoundManager* instance = new LumoSoundManager();
    return instance;
}

void LumoSoundManager::onPlayBgSound(const std::string& file) {
    audio().stopMusic();
    audio().playMusic(file, true);
    if (!soundFlag_)
        audio().setMusicVolume(0);
}

void LumoSoundManager::onStopSound() {
    soundFlag_ = false;
    audio().stopAllEffects();
    // The loops have just ended with all other effects, so their ids are of no more use.
    // onPlaySound does not start them again.
    loopEffects_.clear();
    audio().setMusicVolume(0);
    LumoLocalManager::getInstance()->onWriteLocal_Sound();
}

void LumoSoundManager::onPlaySound() {
    soundFlag_ = true;
    audio().setMusicVolume(1);
    LumoLocalManager::getInstance()->onWriteLocal_Sound();
}

void LumoSoundManager::onPlayEffect(const std::string& file) {
    if (!soundFlag_)
        return;
    audio().playEffect(file, false, 1, 0, 1);
}

// A name started twice gets two entries, and onStopLoopEffect ends the older one first, so each
// start needs its own stop.
void LumoSoundManager::onPlayLoopEffect(const std::string& name) {
    if (!soundFlag_)
        return;
    unsigned id = audio().playEffect(name, true, 1, 0, 1);
    loopEffects_.push_back({name, id});
}

void LumoSoundManager::onStopLoopEffect(const std::string& name) {
    auto it = std::find_if(loopEffects_.begin(), loopEffects_.end(),
                           [&](const LOOPEFFECT& effect) { return effect.name == name; });
    if (it == loopEffects_.end())
        return;
    audio().stopEffect(it->id);
    loopEffects_.erase(it);
}

void LumoSoundManager::onStopAllLoopEffect() {
    for (const LOOPEFFECT& effect : loopEffects_)
        audio().stopEffect(effect.id);
    loopEffects_.clear();
}

void LumoSoundManager::onStopAllEffect() {
    onStopAllLoopEffect();
    audio().stopAllEffects();
}

void LumoSoundManager::onPlayBgSoundAD() {
    if (soundFlag_)
        audio().setMusicVolume(1);
}

void LumoSoundManager::playClickToolDouDou() {
    onPlayEffect("doudou.mp3");
}
