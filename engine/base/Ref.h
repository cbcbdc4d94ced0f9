#pragma once

#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

namespace eng {

// Intrusive reference count starting at 1. Objects handed to autorelease() are released when the
// frame's pool drains, so a freshly created object survives only once something retains it.
class Ref {
  public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: a frame retains and releases each target it steps.
    void retain() {
        assert(getReferenceCount() > 0);
        ++refs_;
    }
    void release() {
        assert(getReferenceCount() > 0);
        if ((--refs_ & kCount) == 0)
            destroy();
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return refs_ & kCount; }

    // Shared liveness record used by WeakPtr; allocated on first use, outlives the object while
    // any weak handle still points at it.
    struct WeakBlock {
        unsigned weakCount = 0;
        bool alive = true;
    };
    WeakBlock* weakBlock();
    // Drops one weak handle's hold on `block`, freeing it once the object and every handle are
    // gone. Out of line: inlined into copied closures, the delete trips GCC's use-after-free
    // analysis.
    static void dropWeakBlock(WeakBlock* block);

  private:
    void destroy();

    // Few objects ever have a weak handle: their blocks are kept aside, found by the object,
    // and the top bit of the count says one is. An object is then a pointer and a count, and a
    // derived class's first small field fills the padding after it: the fields a frame reads of
    // a node or an action start that much earlier in its first cache line.
    static constexpr unsigned kWeak = 1u << 31;
    static constexpr unsigned kCount = kWeak - 1;
    unsigned refs_ = 1;
};

// The pool of deferred releases; drained by the frame loop at the end of every frame.
class AutoreleasePool {
  public:
    static void add(Ref* object);
    static void drain();
    static bool contains(const Ref* object);
};

// The game's creation pattern: non-throwing allocation, construction, the init hook, deferred
// release. A failed init deletes the object and yields null.
template <class T, class... Args>
T* createView(Args&&... args) {
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!object)
        return nullptr;
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace eng
