/*
 * Two smart handles over the intrusive count in Ref. WeakPtr leaves that count alone and shares a
 * small block with the object, whose destructor marks the block dead; get tests that mark before
 * giving out the pointer. RefPtr holds one count for as long as it points at an object.
 */
#pragma once

#include "engine/base/Ref.h"

namespace eng {

// Non-owning handle that reads null once its object has been destroyed.
template <class T>
class WeakPtr {
  public:
    WeakPtr() = default;
    WeakPtr(T* object) { reset(object); }  // NOLINT(google-explicit-constructor)
    WeakPtr(const WeakPtr& other) { copyFrom(other); }
    WeakPtr& operator=(const WeakPtr& other) {
        if (this != &other) {
            drop();
            copyFrom(other);
        }
        return *this;
    }
    WeakPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    ~WeakPtr() { drop(); }

    void reset(T* object = nullptr) {
        drop();
        if (object) {
            // The block comes from the object itself, so its handles all share one liveness flag.
            block_ = static_cast<Ref*>(object)->weakBlock();
            ++block_->weakCount;
            object_ = object;
        }
    }
    // The flag is read from the block, never from the object, whose memory may already be gone.
    T* get() const { return (block_ && block_->alive) ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }
    bool operator!=(const T* other) const { return get() != other; }

  private:
    void copyFrom(const WeakPtr& other) {
        block_ = other.block_;
        object_ = other.object_;
        if (block_)
            ++block_->weakCount;
    }
    void drop() {
        // This may free the block, so both pointers are cleared straight after.
        Ref::dropWeakBlock(block_);
        block_ = nullptr;
        object_ = nullptr;
    }
    Ref::WeakBlock* block_ = nullptr;
    T* object_ = nullptr;
};

// Owning handle: retains on set, releases on reset.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    // Adds its own count instead of taking over the creator's: a new object goes from 1 to 2 until
    // the creator's count is released.
    RefPtr(T* object) : object_(object) {  // NOLINT(google-explicit-constructor)
        if (object_)
            object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    // Taking the argument by value means the new object is already retained before the old one is
    // released, when `other` dies; self-assignment is therefore harmless.
    RefPtr& operator=(RefPtr other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefPtr() {
        if (object_)
            object_->release();
    }
    void reset(T* object = nullptr) { *this = RefPtr(object); }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

}  // namespace eng
