#pragma once

#include <cstddef>
#include <new>

#include "engine/base/BlockPool.h"

namespace eng {

// A base that gives `Owner` and its subclasses allocation from a block pool of their own (never
// destroyed: objects may outlive static destruction).
template <class Owner>
class Pooled {
  public:
    static void* operator new(std::size_t size) { return pool().allocate(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        try {
            return pool().allocate(size);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    static void operator delete(void* block, std::size_t size) { pool().deallocate(block, size); }

  private:
    static BlockPool& pool() {
        static auto* pool = new BlockPool();
        return *pool;
    }
};

}  // namespace eng
