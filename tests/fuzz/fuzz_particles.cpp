// Particle descriptions (".plist"), then a short run of the simulation they describe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/fuzz/FuzzInput.h"

// Parses the input as one particle description, builds a system from it and advances it thirty
// steps of 1/30 s, one simulated second, before asking for each particle's position. A refused
// description must come with a message, or the process traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::ParticleConfig config;
    std::string error;
    if (!eng::ParticleSystem::parseConfig(text, "particle/x.plist", config, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    config.picture.clear();  // no texture loading here
    eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config);
    if (!system)
        return 0;
    for (int frame = 0; frame < 30; ++frame)
        system->advance(1.0f / 30);
    for (const eng::Particle& p : system->getParticles())
        (void)system->getParticlePosition(p);
    // The pool is drained only here, after the last use of system and its particles.
    eng::AutoreleasePool::drain();
    return 0;
}
