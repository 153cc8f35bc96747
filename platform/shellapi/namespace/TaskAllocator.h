#pragma once
// Test support for the task allocator: every list and shell string lives in it, so a count of its
// live blocks shows leaks, and refusing service shows how callers cope.

long TaskAllocatorLiveBlocks();
// The next SHGetMalloc calls fail while this is set.
void SetTaskAllocatorUnavailable(bool unavailable);
// Alloc returns null while this is set.
void SetTaskAllocatorRefusing(bool refusing);
