#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace eng {

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

// The emitter settings of a particle description (an XML property list with the usual
// particle-designer keys, see assets/README.md, "Particles").
struct ParticleConfig {
    float duration = -1;  // seconds; -1: endless
    int maxParticles = 0;
    float emissionRate = 0;  // per second; infinite: up to the maximum every frame
    float life = 0, lifeVariance = 0;
    float speed = 0, speedVariance = 0;
    float angle = 0, angleVariance = 0;  // degrees, counter-clockwise from +x
    Vec2 gravity;
    Vec2 sourceVariance;
    float startSize = 0, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // endSize negative: keeps the start size
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F endColor, endColorVariance{0, 0, 0, 0};
    enum class PositionType { Free, Relative, Grouped } positionType = PositionType::Free;
    // Gravity: particles fly off with a speed; radius: they circle the origin.
    enum class EmitterType { Gravity, Radius } emitterType = EmitterType::Gravity;
    float radialAccel = 0, radialAccelVariance = 0;          // gravity; outwards positive
    float tangentialAccel = 0, tangentialAccelVariance = 0;  // gravity; counter-clockwise
    float startRadius = 0, startRadiusVariance = 0;          // radius mode
    float endRadius = 0, endRadiusVariance = 0;              // -1: keeps the start radius
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;  // degrees, counter-clockwise
    float startSpin = 0, startSpinVariance = 0;              // degrees, clockwise
    float endSpin = 0, endSpinVariance = 0;
    bool additive = false;  // destination factor one: drawn adding light
    std::string picture;    // as resolved for the texture cache
    // The picture embedded in the description, used when no file of `picture` is found.
    std::shared_ptr<const Image> embeddedPicture;
};

struct Particle {
    Vec2 position;  // offset from the emission origin, in the system's space
    Vec2 origin;    // where it was born: world space (free) or the parent's space (relative)
    Vec2 velocity;
    Color4F color, colorDelta;
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;  // spin, degrees clockwise
    float timeToLive = 0;
    float radialAccel = 0, tangentialAccel = 0;  // gravity mode
    float angle = 0, angleDelta = 0;             // radius mode, radians
    float radius = 0, radiusDelta = 0;
};

// A particle system node. It starts emitting when created and advances by the scheduler while it
// is in the running tree; its random stream is its own and seeded, so runs repeat exactly. When
// its duration has passed it stops emitting and its particles live out; the node stays in the
// tree (the owner removes it). Moving, scaling or rotating the node moves the emitter; with the
// free position type, particles already born stay where they were in the world.
class ParticleSystem : public Node {
  public:
    // Empty and inactive.
    static ParticleSystem* create();
    // From a description file; missing or unreadable gives an inactive system and one log line.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    // Parses a description; false with `error` set on failure. `file` resolves the picture name.
    static bool parseConfig(const std::string& text, const std::string& file, ParticleConfig& out,
                            std::string& error);

    void onEnter() override;
    void onExit() override;

    // Advances the simulation by dt seconds (the scheduler calls it every frame).
    void advance(float dt);
    // Emitting: true from creation until the duration has passed or stopSystem.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    // A particle's centre in this node's space.
    Vec2 getParticlePosition(const Particle& particle) const;
    void stopSystem();
    // Clears the particles and starts emitting again from the beginning.
    void resetSystem();

    const ParticleConfig& getConfig() const { return config_; }
    const std::string& getFile() const { return file_; }
    Texture* getTexture() const { return texture_.get(); }
    void setRandomSeed(uint64_t seed);

    void draw(Renderer& renderer) override;

  private:
    struct OriginMap;
    OriginMap originMap() const;
    void configure(const ParticleConfig& config);
    void emit();
    static Vec2 radiusPosition(const Particle& p);
    float random11();  // uniform in [-1, 1]

    ParticleConfig config_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    bool active_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    uint64_t random_ = 0;
};

}  // namespace eng
