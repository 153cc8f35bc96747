#pragma once
// Global memory blocks, as the controls use them for item records. Every live block is counted so
// that tests can show that all records were freed. A program that uses them gets the process's
// heap policy set before main: freed memory is kept for reuse up to 128 MiB, and blocks up to
// 32 MiB come from the heap (see MemoryApi.cpp).

#include "platform/win/BaseTypes.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Returns the block, or null (with ERROR_NOT_ENOUGH_MEMORY) when memory is refused.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Returns null on success, the block itself when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);

// Test support: the number of blocks alive, and refusing the next allocations.
long GlobalLiveBlocks();
void SetGlobalAllocRefused(bool refused);
