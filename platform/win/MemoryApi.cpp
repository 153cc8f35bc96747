#include "platform/win/MemoryApi.h"

#include <malloc.h>

#include <atomic>
#include <cstring>

#include "platform/win/BlockHeap.h"

namespace {

constinit BlockHeap globalHeap{0x51554C4D474C4F42ull};

// The process's heap keeps what it was given back, up to a large folder's worth, rather than
// handing it to the kernel at once: a folder's rows (about 370 bytes each in a list) are freed
// as the next folder's are made, and memory handed back is faulted in again page by page, which
// costs a tenth of a row. Blocks up to 32 MiB come from the heap too, not from fresh mappings.
// Set before main in every program that uses global memory, as the lists do for their records.
const bool heapPolicySet = [] {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
    return true;
}();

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
