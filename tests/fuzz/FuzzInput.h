#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"

namespace fuzz {

// Held for the length of one input: at its end the engine log is emptied and the release pool
// drained, so what an input logged or let go does not count as memory it kept. libFuzzer then
// keeps checking every input for leaks instead of giving up on a target that seems to hoard.
class FuzzInput {
  public:
    FuzzInput() = default;
    ~FuzzInput() {
        eng::AutoreleasePool::drain();
        eng::Engine::getInstance().getLog().clear();
    }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;
};

// The input after its first `skip` bytes (which pick a mode), as text.
inline std::string textAfter(const uint8_t* data, size_t size, size_t skip) {
    return size > skip ? std::string(reinterpret_cast<const char*>(data + skip), size - skip) : "";
}

}  // namespace fuzz
