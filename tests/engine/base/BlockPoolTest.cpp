#include "engine/base/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace eng;

namespace {

uintptr_t address(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

// Blocks of every pooled size start a line, never overlap (also across chunks), and a freed block
// comes back for its own line count only.
TEST(BlockPool, LineAlignedDisjointBlocksReusedBySize) {
    BlockPool pool(true);
    struct Case {
        size_t size;
        size_t lines;
    };
    const Case cases[] = {{1, 1}, {63, 1}, {64, 1}, {65, 2}, {200, 4}, {511, 8}, {576, 9}};
    std::vector<std::pair<void*, size_t>> blocks;
    // Enough one-line blocks to go past the small chunks into a huge one.
    const size_t fill = BlockPool::kSmallChunks * BlockPool::kChunkBytes / BlockPool::kLine + 3;
    for (size_t i = 0; i < fill; ++i)
        blocks.emplace_back(pool.allocate(48), 48);
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            blocks.emplace_back(pool.allocate(c.size), c.size);
    }
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (const auto& [block, size] : blocks) {
        ASSERT_EQ(address(block) % BlockPool::kLine, 0u) << size;
        std::memset(block, 0xab, size);
        const size_t lines = (size + BlockPool::kLine - 1) / BlockPool::kLine;
        spans.emplace_back(address(block), address(block) + lines * BlockPool::kLine);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        ASSERT_LE(spans[i - 1].second, spans[i].first);

    for (const Case& c : cases) {
        void* block = pool.allocate(c.size);
        pool.deallocate(block, c.size);
        const size_t other = c.lines == 1 ? 65 : 1;
        void* elsewhere = pool.allocate(other);
        EXPECT_NE(elsewhere, block) << c.size;
        EXPECT_EQ(pool.allocate(c.lines * BlockPool::kLine), block) << c.size;
        pool.deallocate(elsewhere, other);
        pool.deallocate(block, c.size);
    }
    for (const auto& [block, size] : blocks)
        pool.deallocate(block, size);
}

// Blocks of one size cut in a row lie an odd number of lines apart, so that their first lines
// spread over every cache set.
TEST(BlockPool, BlocksOfOneSizeLieAnOddNumberOfLinesApart) {
    const std::pair<size_t, size_t> cases[] = {{1, 1},   {64, 1},  {65, 3},  {192, 3},
                                               {232, 5}, {320, 5}, {449, 9}, {576, 9}};
    for (const auto& [size, lines] : cases) {
        BlockPool pool(true);
        void* first = pool.allocate(size);
        void* second = pool.allocate(size);
        EXPECT_EQ(address(second) - address(first), lines * BlockPool::kLine) << size;
        pool.deallocate(second, size);
        pool.deallocate(first, size);
    }
}

// Sizes past the largest block, and every size of a pool that does not keep blocks, come from
// operator new and go back to it (the sanitizer build checks the pairing and the leaks).
TEST(BlockPool, LargeSizesAndUnpooledGoToOperatorNew) {
    const std::pair<bool, size_t> cases[] = {
        {true, BlockPool::kMaxLines * BlockPool::kLine + 1}, {true, 4096}, {false, 1}, {false, 64}};
    for (const auto& [pooled, size] : cases) {
        BlockPool pool(pooled);
        void* first = pool.allocate(size);
        std::memset(first, 0xcd, size);
        pool.deallocate(first, size);
        void* second = pool.allocate(size);
        std::memset(second, 0xcd, size);
        pool.deallocate(second, size);
        pool.deallocate(nullptr, size);
    }
}

}  // namespace
