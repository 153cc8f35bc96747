#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/BlockHeap.h"
#include "platform/win/MemoryApi.h"

namespace {

constexpr std::uint64_t testMark = 0x544553544845415Full;

// Fills a block with a pattern of its own, so that overlapping blocks or a moved block that lost
// bytes show.
void Fill(void* block, size_t bytes, unsigned seed) {
    auto* at = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(seed * 31 + i);
}

bool Holds(const void* block, size_t bytes, unsigned seed) {
    const auto* at = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (at[i] != static_cast<unsigned char>(seed * 31 + i))
            return false;
    return true;
}

// Sizes on both sides of every kind of boundary: the smallest slot, a class step, the last
// pooled block and the first from malloc.
const size_t blockSizes[] = {0,   1,   15,  16,  17,  31,  48,  100,  240,  241,
                             255, 256, 257, 495, 496, 497, 512, 1000, 4096, 100000};

TEST(BlockHeapTest, BlocksOfEverySizeAreCountedSizedAlignedAndSeparate) {
    BlockHeap heap(testMark);
    std::vector<void*> blocks;
    unsigned seed = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t bytes : blockSizes) {
            SCOPED_TRACE(bytes);
            void* block = heap.Allocate(bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
            EXPECT_TRUE(heap.IsLive(block));
            EXPECT_EQ(heap.SizeOf(block), bytes);
            Fill(block, bytes, seed++);
            blocks.push_back(block);
        }
    }
    EXPECT_EQ(heap.LiveBlocks(), static_cast<long>(blocks.size()));
    seed = 0;
    for (void* block : blocks) {
        const size_t bytes = heap.SizeOf(block);
        EXPECT_TRUE(Holds(block, bytes, seed++)) << bytes;
    }
    // Freed from the middle outwards, and every pointer once only.
    for (size_t i = 0; i < blocks.size(); ++i) {
        void* block = blocks[(i * 7) % blocks.size()];
        EXPECT_TRUE(heap.Free(block));
    }
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST(BlockHeapTest, StrayFreedAndForeignPointersAreRefused) {
    BlockHeap heap(testMark);
    BlockHeap other(testMark ^ 0x1234);
    for (size_t bytes : {size_t{24}, size_t{5000}}) {
        SCOPED_TRACE(bytes);
        void* block = heap.Allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(other.IsLive(block));
        EXPECT_FALSE(other.Free(block));
        EXPECT_EQ(other.SizeOf(block), 0u);
        EXPECT_EQ(other.Reallocate(block, 10), nullptr);
        EXPECT_TRUE(heap.IsLive(block));
        EXPECT_TRUE(heap.Free(block));
        EXPECT_EQ(heap.LiveBlocks(), 0);
        // A second free of a pooled block changes nothing (its slot stays the pool's; a block
        // given back to malloc, and every block under the sanitizer, is gone for good).
        if (BlockHeap::pooling && bytes <= BlockHeap::largestPooledBlock) {
            EXPECT_FALSE(heap.IsLive(block));
            EXPECT_FALSE(heap.Free(block));
            EXPECT_EQ(heap.SizeOf(block), 0u);
            EXPECT_EQ(heap.LiveBlocks(), 0);
        }
    }
    alignas(std::max_align_t) unsigned char plain[64] = {};
    EXPECT_FALSE(heap.IsLive(plain + 32));
    EXPECT_FALSE(heap.Free(plain + 32));
    EXPECT_FALSE(heap.Free(nullptr));
    EXPECT_FALSE(heap.IsLive(nullptr));
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST(BlockHeapTest, ReallocationKeepsTheBytesWithinAndAcrossSizeClasses) {
    BlockHeap heap(testMark);
    // Within a slot, to a larger class, out to malloc, back into the pool, and down to nothing.
    const size_t steps[] = {10, 12, 40, 300, 480, 2000, 70000, 600, 20, 0};
    void* block = heap.Allocate(8);
    ASSERT_NE(block, nullptr);
    Fill(block, 8, 1);
    size_t kept = 8;
    for (size_t bytes : steps) {
        SCOPED_TRACE(bytes);
        void* moved = heap.Reallocate(block, bytes);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(heap.SizeOf(moved), bytes);
        const size_t common = std::min(kept, bytes);
        EXPECT_TRUE(Holds(moved, common, 1));
        Fill(moved, bytes, 1);
        kept = bytes;
        block = moved;
        EXPECT_EQ(heap.LiveBlocks(), 1);
    }
    EXPECT_TRUE(heap.Free(block));
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// The pool keeps no memory for blocks that are gone (beyond one spare slab per size class), and a
// listing's worth of blocks costs no more heap than malloc itself would take for them.
TEST(BlockHeapTest, FreedBlocksGiveTheirMemoryBack) {
    BlockHeap heap(testMark);
    const size_t count = 60000;
    std::vector<void*> blocks(count);
    malloc_trim(0);
    const long long before = static_cast<long long>(mallinfo2().uordblks);
    size_t asked = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t bytes = 24 + (i * 37) % 120;
        blocks[i] = heap.Allocate(bytes);
        ASSERT_NE(blocks[i], nullptr);
        asked += bytes;
    }
    const long long held = static_cast<long long>(mallinfo2().uordblks) - before;
    // malloc's own price: its 8-byte header, the block header and rounding to 16.
    EXPECT_LE(held, static_cast<long long>(asked + count * (8 + 16 + 15)));
    // Scrambled, as rows go after a sort.
    for (size_t i = 0; i < count; ++i)
        std::swap(blocks[i], blocks[(i * 7919) % count]);
    for (void* block : blocks)
        ASSERT_TRUE(heap.Free(block));
    const long long left = static_cast<long long>(mallinfo2().uordblks) - before;
    EXPECT_LE(left, 24 * 16384);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

// Lists are made on one thread and may be freed on any other; blocks of every thread stay intact
// and the count comes out right.
TEST(BlockHeapTest, ThreadsAllocateAndFreeEachOthersBlocks) {
    BlockHeap heap(testMark);
    constexpr int threadCount = 4;
    constexpr int perThread = 20000;
    std::vector<std::vector<void*>> made(threadCount);
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*>& mine = made[t];
            for (int i = 0; i < perThread; ++i) {
                const size_t bytes = static_cast<size_t>((i * 13 + t) % 600);
                void* block = heap.Allocate(bytes);
                if (!block) {
                    ++damaged;
                    continue;
                }
                Fill(block, bytes, static_cast<unsigned>(t));
                // Every other block is freed at once, the rest handed to the next thread.
                if (i % 2 == 0) {
                    if (!Holds(block, bytes, static_cast<unsigned>(t)) || !heap.Free(block))
                        ++damaged;
                } else {
                    mine.push_back(block);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            const int owner = (t + 1) % threadCount;
            for (void* block : made[owner]) {
                if (!Holds(block, heap.SizeOf(block), static_cast<unsigned>(owner)) ||
                    !heap.Free(block))
                    ++damaged;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST(GlobalMemoryTest, ZeroFilledBlocksStayZeroWhenTheirMemoryIsReused) {
    const long before = GlobalLiveBlocks();
    for (SIZE_T bytes : {SIZE_T{24}, SIZE_T{32}, SIZE_T{700}}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 3; ++round) {
            HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(GlobalSize(block), bytes);
            const auto* at = static_cast<const unsigned char*>(block);
            EXPECT_TRUE(std::all_of(at, at + bytes, [](unsigned char c) { return c == 0; }));
            std::memset(block, 0xA5, bytes);
            EXPECT_EQ(GlobalLiveBlocks(), before + 1);
            EXPECT_EQ(GlobalFree(block), nullptr);
        }
    }
    EXPECT_EQ(GlobalLiveBlocks(), before);
}

TEST(GlobalMemoryTest, FreeingWhatIsNoLiveBlockFailsAndLeavesTheCountAlone) {
    const long before = GlobalLiveBlocks();
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    HGLOBAL kept = GlobalAlloc(GPTR, 16);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(GlobalFree(block), nullptr);
    if (BlockHeap::pooling) {
        SetLastError(0);
        EXPECT_EQ(GlobalFree(block), block);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(GlobalSize(block), 0u);
    }
    // Not a global block at all.
    alignas(std::max_align_t) unsigned char plain[48] = {};
    SetLastError(0);
    EXPECT_EQ(GlobalFree(plain + 16), plain + 16);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GlobalLiveBlocks(), before + 1);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(kept), nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), before);

    SetGlobalAllocRefused(true);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GPTR, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    SetGlobalAllocRefused(false);
    EXPECT_EQ(GlobalLiveBlocks(), before);
}

} // namespace
