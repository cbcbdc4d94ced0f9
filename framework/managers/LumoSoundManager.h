#pragma once

#include <string>
#include <vector>

// One looping effect started through the sound manager; `name` is also the key to stop it.
struct LOOPEFFECT {
    std::string name;
    unsigned id = 0;
};

// The one gate to the audio engine: music, one-shot and looping effects, all governed by the
// stored sound flag. Sound off mutes the music (it keeps playing) and stops every effect.
class LumoSoundManager {
  public:
    static LumoSoundManager* getInstance();

    virtual bool getSoundFlag() const { return soundFlag_; }
    virtual void setSoundFlag(bool flag) { soundFlag_ = flag; }

    void onPlayBgSound(const std::string& file);
    void onStopSound();
    void onPlaySound();
    void onPlayEffect(const std::string& file);
    void onPlayLoopEffect(const std::string& name);
    void onStopLoopEffect(const std::string& name);
    void onStopAllLoopEffect();
    void onStopAllEffect();
    // After an interstitial advertisement closed.
    void onPlayBgSoundAD();
    void playClickToolDouDou();

    const std::vector<LOOPEFFECT>& getLoopEffects() const { return loopEffects_; }

  private:
    LumoSoundManager() = default;
    ~LumoSoundManager() = default;

    bool soundFlag_ = true;
    std::vector<LOOPEFFECT> loopEffects_;
};
