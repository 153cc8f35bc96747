#include "platform/win/MemoryApi.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A header in front of each block keeps its size and marks it live, so that a stray pointer is
// refused instead of corrupting the heap.
struct alignas(std::max_align_t) BlockHeader {
    SIZE_T bytes;
    std::uint64_t mark;
};
constexpr std::uint64_t liveMark = 0x51554C4D474C4F42ull;
constexpr std::uint64_t freedMark = 0x46524545444D454Dull;

long liveBlocks = 0;
bool allocRefused = false;

BlockHeader* HeaderOf(HGLOBAL block) {
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (allocRefused) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* memory = std::malloc(sizeof(BlockHeader) + bytes);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = new (memory) BlockHeader{bytes, liveMark};
    char* block = reinterpret_cast<char*>(header + 1);
    if (flags & GMEM_ZEROINIT)
        std::memset(block, 0, bytes);
    ++liveBlocks;
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (!block)
        return nullptr;
    BlockHeader* header = HeaderOf(block);
    if (header->mark != liveMark) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return block;
    }
    header->mark = freedMark;
    --liveBlocks;
    std::free(header);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
    if (!block)
        return 0;
    BlockHeader* header = HeaderOf(block);
    return header->mark == liveMark ? header->bytes : 0;
}

long GlobalLiveBlocks() { return liveBlocks; }

void SetGlobalAllocRefused(bool refused) { allocRefused = refused; }
