#include "engine/base/Ref.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// Never destroyed: objects still pooled at exit are simply left to the process teardown.
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>();
    return *objects;
}

// The weak blocks of living objects. Never destroyed, as the pool.
std::unordered_map<const Ref*, Ref::WeakBlock*>& weakBlocks() {
    static auto* blocks = new std::unordered_map<const Ref*, Ref::WeakBlock*>();
    return *blocks;
}

}  // namespace

Ref::Ref() = default;

Ref::~Ref() {
    if (!(refs_ & kWeak))
        return;
    auto found = weakBlocks().find(this);
    WeakBlock* block = found->second;
    weakBlocks().erase(found);
    block->alive = false;
    if (block->weakCount == 0)
        delete block;
}

void Ref::destroy() {
    delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void Ref::dropWeakBlock(WeakBlock* block) {
    if (block && --block->weakCount == 0 && !block->alive)
        delete block;
}

Ref::WeakBlock* Ref::weakBlock() {
    if (refs_ & kWeak)
        return weakBlocks().find(this)->second;
    auto block = std::make_unique<WeakBlock>();
    weakBlocks().emplace(this, block.get());  // may throw: the block goes with it
    refs_ |= kWeak;
    return block.release();
}

void AutoreleasePool::add(Ref* object) {
    if (object)
        pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others; keep going until empty.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* object : batch)
            object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) {
    for (const Ref* pooled : pool()) {
        if (pooled == object)
            return true;
    }
    return false;
}

}  // namespace eng
