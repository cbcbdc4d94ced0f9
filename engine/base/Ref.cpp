#include "engine/base/Ref.h"

#include <vector>

namespace eng {

namespace {

// Never destroyed: objects still pooled at exit are simply left to the process teardown.
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>();
    return *objects;
}

}  // namespace

Ref::Ref() = default;

Ref::~Ref() {
    if (weak_) {
        weak_->alive = false;
        if (weak_->weakCount == 0)
            delete weak_;
    }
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
    if (!weak_)
        weak_ = new WeakBlock();
    return weak_;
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
