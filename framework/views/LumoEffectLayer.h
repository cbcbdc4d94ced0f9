#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "framework/views/LumoListenerHandle.h"

namespace eng {
class ParticleSystem;
}

// The top root layer: particles, drag copies, the hint hand, the transition overlay and the
// screen stars. While a drag copy exists its guard takes and swallows every new touch.
class LumoEffectLayer : public eng::Layer {
  public:
    static constexpr int kTouchPriority = -3;

    static LumoEffectLayer* getInstance();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);

    // A particle system at `point` in this layer's space, fitted to the design canvas.
    void addParticle(const std::string& file, const eng::Vec2& point);
    // The same where `node` shows on screen (its world position taken into this layer's space).
    void addParticle(const std::string& file, eng::Node* node);
    // Twinkling stars over the whole window until the layer is next emptied.
    void addScreenStar();

  private:
    void addOneStar();
    // Removes the systems added here that have ended and show no particle any more.
    void removeFinishedParticles();

    LumoListenerHandle listener_;
    std::vector<eng::WeakPtr<eng::ParticleSystem>> particles_;
};
