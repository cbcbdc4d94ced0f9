#pragma once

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

}  // namespace fuzz
