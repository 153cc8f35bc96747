/*
 * Hands out memory blocks from one process-wide heap that recognises its own blocks and counts the
 * live ones, with a switch that makes allocations fail on demand.
 */
#include "platform/win/MemoryApi.h"

#include <atomic>
#include <cstring>

#include "platform/win/BlockHeap.h"

namespace {

constinit BlockHeap globalHeap{0x51554C4D474C4F42ull};

std::atomic<bool> allocRefused{false};

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Refused before the heap is touched, so the live count does not change.
    if (allocRefused.load(std::memory_order_relaxed)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* block = globalHeap.Allocate(bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        std::memset(block, 0, bytes);
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    // Freeing null succeeds and leaves the last error alone.
    if (!block)
        return nullptr;
    if (!globalHeap.Free(block)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return block;
    }
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
    return block ? globalHeap.SizeOf(block) : 0;
}

long GlobalLiveBlocks() {
    return globalHeap.LiveBlocks();
}

void SetGlobalAllocRefused(bool refused) {
    allocRefused.store(refused, std::memory_order_relaxed);
}
