// The programs' heap: every size gives an aligned block of its own that
// holds what is written into it, freed blocks come back for their size,
// and a heap without room in its reservation (or without one) still gives
// blocks. Each heap here is a new one; the tests' own operator new is the
// runtime's.
#include "converters/program/block_heap.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool aligned(const void *block)
{
    return reinterpret_cast<uintptr_t>(block) % BlockHeap::kGranule == 0;
}

// Fills a block with a pattern of its own and checks it later.
void fill(void *block, size_t size, uint8_t seed)
{
    std::memset(block, seed, size);
}

bool holds(const void *block, size_t size, uint8_t seed)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(block);
    for (size_t i = 0; i < size; i++) {
        if (bytes[i] != seed)
            return false;
    }
    return true;
}

TEST(BlockHeap, EverySizeGetsAnAlignedBlockOfItsOwn)
{
    static BlockHeap heap(64 << 20);
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 2 * BlockHeap::kMaxSmall + 17; size++)
        sizes.push_back(size);
    for (size_t size : {BlockHeap::kMinPagesBlock - 1, BlockHeap::kMinPagesBlock, size_t(3) << 20})
        sizes.push_back(size);

    std::vector<void *> blocks;
    for (size_t i = 0; i < sizes.size(); i++) {
        void *block = heap.Allocate(sizes[i]);
        ASSERT_NE(block, nullptr) << sizes[i];
        EXPECT_TRUE(aligned(block)) << sizes[i];
        EXPECT_EQ(heap.IsSmall(block), sizes[i] <= BlockHeap::kMaxSmall) << sizes[i];
        fill(block, sizes[i], uint8_t(i));
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<void *>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (size_t i = 0; i < sizes.size(); i++) {
        EXPECT_TRUE(holds(blocks[i], sizes[i], uint8_t(i))) << sizes[i];
        heap.Free(blocks[i]);
    }
    heap.Free(nullptr);
}

TEST(BlockHeap, FreedSmallBlocksComeBackForTheirSize)
{
    static BlockHeap heap(64 << 20);
    // Sizes that round to the same block share it; others do not.
    void *a = heap.Allocate(100);
    heap.Free(a);
    EXPECT_EQ(heap.Allocate(97), a);
    void *b = heap.Allocate(100);
    EXPECT_NE(b, a);
    heap.Free(a);
    EXPECT_NE(heap.Allocate(200), a);
    EXPECT_EQ(heap.Allocate(112), a);

    // Many blocks over many runs, none overlapping another, freed and taken
    // again: the same blocks.
    std::vector<void *> blocks;
    for (int i = 0; i < 20000; i++) {
        blocks.push_back(heap.Allocate(216));
        fill(blocks.back(), 216, uint8_t(i));
    }
    std::set<void *> first(blocks.begin(), blocks.end());
    for (size_t i = 0; i < blocks.size(); i++) {
        EXPECT_TRUE(holds(blocks[i], 216, uint8_t(i))) << i;
        heap.Free(blocks[i]);
    }
    std::set<void *> again;
    for (int i = 0; i < 20000; i++)
        again.insert(heap.Allocate(216));
    EXPECT_EQ(again, first);
}

TEST(BlockHeap, FullOrMissingReservationStillGivesBlocks)
{
    // Room for a few runs only: the blocks after them carry headers.
    static BlockHeap small(4 * BlockHeap::kRunSize);
    // A reservation that no system grants.
    static BlockHeap none(SIZE_MAX / 2 / BlockHeap::kRunSize * BlockHeap::kRunSize);
    for (BlockHeap *heap : {&small, &none}) {
        std::vector<void *> blocks;
        size_t small_blocks = 0;
        for (int i = 0; i < 2000; i++) {
            void *block = heap->Allocate(512);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block));
            fill(block, 512, uint8_t(i));
            small_blocks += heap->IsSmall(block);
            blocks.push_back(block);
        }
        EXPECT_EQ(small_blocks, heap == &small ? 4 * (BlockHeap::kRunSize / 512) : 0);
        for (size_t i = 0; i < blocks.size(); i++) {
            EXPECT_TRUE(holds(blocks[i], 512, uint8_t(i)));
            heap->Free(blocks[i]);
        }
    }
    EXPECT_EQ(none.Allocate(SIZE_MAX - 8), nullptr);
}

TEST(BlockHeap, ThreadsShareOneHeap)
{
    static BlockHeap heap(256 << 20);
    std::vector<std::thread> threads;
    std::vector<int> failures(4);
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t, &failures]() {
            std::vector<std::pair<void *, size_t>> blocks;
            for (int i = 0; i < 50000; i++) {
                size_t size = size_t(i * 37 + t * 11) % 1500;
                void *block = heap.Allocate(size);
                fill(block, size, uint8_t(t));
                blocks.emplace_back(block, size);
                if (i % 3 == 0) {
                    std::pair<void *, size_t> last = blocks[blocks.size() / 2];
                    failures[t] += !holds(last.first, last.second, uint8_t(t));
                    heap.Free(last.first);
                    blocks[blocks.size() / 2] = blocks.back();
                    blocks.pop_back();
                }
            }
            for (const auto &block : blocks) {
                failures[t] += !holds(block.first, block.second, uint8_t(t));
                heap.Free(block.first);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
