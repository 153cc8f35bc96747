/*
 * Serves task memory from one process-wide heap, through the IMalloc interface and the CoTaskMem
 * functions alike, so a block from one may be freed through the other. Two test switches act apart
 * from each other: one makes SHGetMalloc fail, the other makes allocation and resizing return null
 * while frees go on. The atomics are relaxed because each is a lone flag or counter that publishes
 * no other data.
 */
#include "platform/shellapi/namespace/TaskAllocator.h"

#include <atomic>

#include "platform/shellapi/ShellApi.h"
#include "platform/win/BlockHeap.h"

namespace {

// One allocator for the process. Its reference count is kept for the callers' bookkeeping only:
// the object itself is static and never goes away.
class TaskAllocator final : public IMalloc {
public:
    // Has to stay constexpr: a member that needs run-time setup would make the constinit object
    // below fail to compile.
    constexpr TaskAllocator() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            AddRef();
            *object = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lists are freed on any thread, so references are taken and dropped there too.
    ULONG AddRef() override { return references.fetch_add(1, std::memory_order_relaxed) + 1; }
    // A surplus release stays at 0 instead of wrapping to the largest ULONG. If two threads
    // release at a count of 1, one swaps in 0; the other's exchange fails, reloads 0 and returns.
    ULONG Release() override {
        ULONG count = references.load(std::memory_order_relaxed);
        do {
            if (count == 0)
                return 0;
        } while (!references.compare_exchange_weak(count, count - 1, std::memory_order_relaxed));
        return count - 1;
    }

    void* Alloc(SIZE_T bytes) override {
        if (refusing.load(std::memory_order_relaxed))
            return nullptr;
        return heap.Allocate(bytes);
    }

    // Null has two meanings here. After a size of zero the block has been freed, even while
    // allocation is refused; after a refusal the old block is untouched and still the caller's.
    void* Realloc(void* block, SIZE_T bytes) override {
        if (!block)
            return Alloc(bytes);
        if (!heap.IsLive(block))
            return nullptr;
        if (bytes == 0) {
            Free(block);
            return nullptr;
        }
        if (refusing.load(std::memory_order_relaxed))
            return nullptr;
        return heap.Reallocate(block, bytes);
    }

    void Free(void* block) override { heap.Free(block); }

    SIZE_T GetSize(void* block) override {
        return heap.IsLive(block) ? heap.SizeOf(block) : static_cast<SIZE_T>(-1);
    }

    int DidAlloc(void* block) override {
        if (!block)
            return -1;
        return heap.IsLive(block) ? 1 : 0;
    }

    void HeapMinimize() override {}

    long LiveBlocks() const { return heap.LiveBlocks(); }

    std::atomic<bool> refusing{false};
    std::atomic<bool> unavailable{false};

private:
    BlockHeap heap{0x5441534B424C4F4Bull};
    std::atomic<ULONG> references{0};
};

// Constant-initialised and trivially destroyed: lists may be freed by any constructor or
// destructor at start and exit.
constinit TaskAllocator theAllocator;

TaskAllocator& TheAllocator() {
    return theAllocator;
}

} // namespace

HRESULT SHGetMalloc(IMalloc** allocator) {
    if (!allocator)
        return E_POINTER;
    // Only new requests for the interface fail; pointers already handed out and the CoTaskMem
    // functions do not look at this flag.
    if (TheAllocator().unavailable.load(std::memory_order_relaxed)) {
        *allocator = nullptr;
        return E_FAIL;
    }
    TheAllocator().AddRef();
    *allocator = &TheAllocator();
    return S_OK;
}

void* CoTaskMemAlloc(SIZE_T bytes) {
    return TheAllocator().Alloc(bytes);
}

void CoTaskMemFree(void* block) {
    TheAllocator().Free(block);
}

long TaskAllocatorLiveBlocks() {
    return TheAllocator().LiveBlocks();
}

void SetTaskAllocatorUnavailable(bool unavailable) {
    TheAllocator().unavailable.store(unavailable, std::memory_order_relaxed);
}

void SetTaskAllocatorRefusing(bool refusing) {
    TheAllocator().refusing.store(refusing, std::memory_order_relaxed);
}
