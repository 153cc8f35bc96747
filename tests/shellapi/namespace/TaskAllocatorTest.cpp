// The task allocator as callers see it through IMalloc and the CoTaskMem calls: sizes, foreign
// and freed pointers, reallocation, refusal, and frees from other threads.

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/namespace/TaskAllocator.h"
#include "platform/win/BlockHeap.h"
#include "platform/win/MemoryApi.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

class TaskAllocatorTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    }
    void TearDown() override {
        allocator->Release();
        ReleasedResourcesTest::TearDown();
    }
    IMalloc* allocator = nullptr;
};

TEST_F(TaskAllocatorTest, BlocksKnowTheirSizeAndRefuseForeignPointers) {
    const long before = TaskAllocatorLiveBlocks();
    for (SIZE_T bytes :
         {SIZE_T{0}, SIZE_T{40}, SIZE_T{130}, SIZE_T{496}, SIZE_T{497}, SIZE_T{9000}}) {
        SCOPED_TRACE(bytes);
        void* block = allocator->Alloc(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator->GetSize(block), bytes);
        EXPECT_EQ(allocator->DidAlloc(block), 1);
        EXPECT_EQ(TaskAllocatorLiveBlocks(), before + 1);
        allocator->Free(block);
        EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
        // Freed: not ours any more, and a second free is ignored (for a block the pool keeps;
        // the sanitizer reports any touch of a freed one).
        if (BlockHeap::pooling && bytes <= BlockHeap::largestPooledBlock) {
            EXPECT_EQ(allocator->DidAlloc(block), 0);
            EXPECT_EQ(allocator->GetSize(block), static_cast<SIZE_T>(-1));
            CoTaskMemFree(block);
            EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
        }
    }
    // A global-memory record is no task block, and the other way round.
    HGLOBAL record = GlobalAlloc(GPTR, 24);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(allocator->DidAlloc(record), 0);
    CoTaskMemFree(record);
    EXPECT_EQ(GlobalSize(record), 24u);
    void* list = CoTaskMemAlloc(24);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GlobalFree(list), list);
    EXPECT_EQ(allocator->DidAlloc(list), 1);
    CoTaskMemFree(list);
    EXPECT_EQ(GlobalFree(record), nullptr);
    EXPECT_EQ(allocator->DidAlloc(nullptr), -1);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
}

TEST_F(TaskAllocatorTest, ReallocGrowsShrinksAllocatesAndFrees) {
    const long before = TaskAllocatorLiveBlocks();
    auto* block = static_cast<char*>(allocator->Realloc(nullptr, 20));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdefghi", 20);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before + 1);
    for (SIZE_T bytes : {SIZE_T{24}, SIZE_T{200}, SIZE_T{3000}, SIZE_T{100}, SIZE_T{20}}) {
        SCOPED_TRACE(bytes);
        block = static_cast<char*>(allocator->Realloc(block, bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator->GetSize(block), bytes);
        EXPECT_STREQ(block, "0123456789abcdefghi");
        EXPECT_EQ(TaskAllocatorLiveBlocks(), before + 1);
    }
    SetTaskAllocatorRefusing(true);
    EXPECT_EQ(allocator->Realloc(block, 400), nullptr);
    EXPECT_EQ(allocator->Alloc(8), nullptr);
    EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
    SetTaskAllocatorRefusing(false);
    // Refused: the block is as it was.
    EXPECT_EQ(allocator->GetSize(block), 20u);
    EXPECT_STREQ(block, "0123456789abcdefghi");
    // Not a task block: nothing happens.
    char stray[32] = {};
    EXPECT_EQ(allocator->Realloc(stray + 16, 8), nullptr);
    // Zero bytes frees.
    EXPECT_EQ(allocator->Realloc(block, 0), nullptr);
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
}

// Lists are made where a folder is read and may be freed on any thread.
TEST_F(TaskAllocatorTest, ListsMadeOnOneThreadAreFreedOnOthers) {
    const long before = TaskAllocatorLiveBlocks();
    constexpr int count = 4000;
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i) {
        const SIZE_T bytes = static_cast<SIZE_T>(20 + i % 150);
        void* block = CoTaskMemAlloc(bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, i & 0xFF, bytes);
        blocks.push_back(block);
    }
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before + count);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&blocks, t] {
            // Each frees its quarter and makes and frees lists of its own meanwhile.
            for (int i = t; i < count; i += 4) {
                void* own = CoTaskMemAlloc(static_cast<SIZE_T>(30 + i % 90));
                CoTaskMemFree(blocks[i]);
                CoTaskMemFree(own);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TaskAllocatorLiveBlocks(), before);
}

// References taken and dropped on several threads at once all count.
TEST_F(TaskAllocatorTest, ReferencesCountOnEveryThread) {
    const ULONG before = allocator->AddRef();
    constexpr ULONG perThread = 200000;
    constexpr int threadCount = 4;
    const auto onThreads = [&](auto work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&] {
                for (ULONG i = 0; i < perThread; ++i)
                    work();
            });
        for (std::thread& thread : threads)
            thread.join();
    };
    onThreads([&] {
        IMalloc* another = nullptr;
        if (SHGetMalloc(&another) == S_OK && another != allocator)
            another->Release();
    });
    EXPECT_EQ(allocator->AddRef(), before + threadCount * perThread + 1);
    onThreads([&] { allocator->Release(); });
    EXPECT_EQ(allocator->Release(), before);
    allocator->Release();
}

} // namespace
