#include "engine/base/BlockPool.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eng {

BlockPool::BlockPool(bool pooled) : pooled_(pooled) {}

BlockPool::~BlockPool() {
    for (const Chunk& chunk : chunks_)
        ::operator delete(chunk.at, std::align_val_t(chunk.alignment));
}

size_t BlockPool::linesFor(std::size_t size) const {
    // An odd number: objects of one size laid side by side then fall on every cache set in turn,
    // where an even stride (4 lines: every fourth set) would crowd the hot lines into a few.
    const size_t lines = ((size + kLine - 1) / kLine) | 1;
    return pooled_ && size > 0 && lines <= kMaxLines ? lines : 0;
}

void* BlockPool::allocate(std::size_t size) {
    const size_t lines = linesFor(size);
    if (lines == 0)
        return ::operator new(size);
    if (FreeBlock* block = free_[lines]) {
        free_[lines] = block->next;
        return block;
    }
    const size_t bytes = lines * kLine;
    if (static_cast<size_t>(end_ - next_) < bytes)
        addChunk();  // the old chunk's rest (under kMaxLines lines) stays unused
    void* block = next_;
    next_ += bytes;
    return block;
}

void BlockPool::addChunk() {
#if defined(MADV_HUGEPAGE)
    const bool huge = chunks_.size() >= kSmallChunks;
#else
    const bool huge = false;
#endif
    // A huge page backs only a whole, aligned chunk.
    const size_t bytes = huge ? kHugeChunkBytes : kChunkBytes;
    const size_t alignment = huge ? kHugeChunkBytes : kLine;
    chunks_.push_back({nullptr, alignment});  // first: a failed push leaves no chunk unowned
    chunks_.back().at = ::operator new(bytes, std::align_val_t(alignment));
#if defined(MADV_HUGEPAGE)
    if (huge)
        madvise(chunks_.back().at, bytes, MADV_HUGEPAGE);  // advice only: else plain pages
#endif
    next_ = static_cast<char*>(chunks_.back().at);
    end_ = next_ + bytes;
}

void BlockPool::deallocate(void* block, std::size_t size) {
    if (!block)
        return;
    const size_t lines = linesFor(size);
    if (lines == 0) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[lines];
    free_[lines] = freed;
}

}  // namespace eng
