#pragma once

#include <cstddef>
#include <vector>

namespace eng {

// Blocks of whole cache lines cut from large chunks, for the small objects a frame walks: each
// block starts a line (its first 64 bytes are one fetch), and objects made together lie together,
// away from unrelated allocations. A freed block is reused for its size. Larger sizes go to
// operator new, and so does every size in sanitizer builds, whose checks need each object from
// the real allocator. Not thread-safe: the engine makes and drops its objects on its thread.
//
// Past its first 4 MiB a pool cuts huge-page chunks where the system has them: a frame over a
// hundred thousand objects then walks a few dozen pages, not thousands, and its fetches stop
// waiting on page-table walks. Smaller pools, all a screen of the game needs, stay as they were.
class BlockPool {
  public:
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kMaxLines = 9;  // odd: see linesFor
    static constexpr std::size_t kChunkBytes = 256 * 1024;
    // Chunks of kChunkBytes first; then, where huge pages can be asked for, chunks of one.
    static constexpr std::size_t kSmallChunks = 16;
    static constexpr std::size_t kHugeChunkBytes = 2 * 1024 * 1024;

    // pooled false: every size goes to operator new.
    explicit BlockPool(bool pooled = !kSanitized);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate(std::size_t size);
    // `size` as given to allocate().
    void deallocate(void* block, std::size_t size);

  private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kSanitized = true;
#else
    static constexpr bool kSanitized = false;
#endif
#else
    static constexpr bool kSanitized = false;
#endif

    struct FreeBlock {
        FreeBlock* next;
    };
    // Lines of the block for `size` bytes; 0 for a size the pool does not keep.
    size_t linesFor(std::size_t size) const;

    struct Chunk {
        void* at;
        std::size_t alignment;
    };
    void addChunk();

    bool pooled_;
    FreeBlock* free_[kMaxLines + 1] = {};  // by lines
    char* next_ = nullptr;                 // the current chunk's unused rest
    char* end_ = nullptr;
    std::vector<Chunk> chunks_;
};

}  // namespace eng
