/*
 * Hands out heap blocks with a header hidden in front of the caller's pointer, so that the pointer
 * alone leads back to a block's size and mark. SHGetMalloc, CoTaskMemAlloc and CoTaskMemFree reach
 * the same static object, so a block got by one route can be released by another. Alloc stamps the
 * header; Realloc, Free, GetSize and DidAlloc find it again through HeaderOf. Two switches make
 * allocation or SHGetMalloc fail on demand.
 */
#include "platform/shellapi/TaskAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/shellapi/ShellApi.h"

namespace {

// The alignment keeps header + 1 as well aligned as malloc's own result: with 16-byte alignment
// and two 8-byte fields, a block at 0x1000 gives the caller 0x1010.
struct alignas(std::max_align_t) TaskBlockHeader {
    SIZE_T bytes;
    std::uint64_t mark;
};
constexpr std::uint64_t liveMark = 0x5441534B424C4F4Bull;
constexpr std::uint64_t freedMark = 0x44454144424C4F4Bull;

// One allocator for the process. Its reference count is kept for the callers' bookkeeping only:
// the object itself is static and never goes away.
class TaskAllocator final : public IMalloc {
public:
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
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return references > 0 ? --references : 0; }

    void* Alloc(SIZE_T bytes) override {
        if (refusing)
            return nullptr;
        void* memory = std::malloc(sizeof(TaskBlockHeader) + bytes);
        if (!memory)
            return nullptr;
        auto* header = new (memory) TaskBlockHeader{bytes, liveMark};
        ++liveBlocks;
        return header + 1;
    }

    // A null result has two meanings: for zero bytes the block has been freed, while after a
    // refusal or a failed realloc the old block is still valid and still the caller's.
    void* Realloc(void* block, SIZE_T bytes) override {
        if (!block)
            return Alloc(bytes);
        TaskBlockHeader* header = HeaderOf(block);
        if (!header)
            return nullptr;
        if (bytes == 0) {
            Free(block);
            return nullptr;
        }
        if (refusing)
            return nullptr;
        // realloc carries the mark along with the contents, so only the size needs rewriting; one
        // block replaces another, so liveBlocks stays as it is.
        void* moved = std::realloc(header, sizeof(TaskBlockHeader) + bytes);
        if (!moved)
            return nullptr;
        auto* movedHeader = static_cast<TaskBlockHeader*>(moved);
        movedHeader->bytes = bytes;
        return movedHeader + 1;
    }

    void Free(void* block) override {
        TaskBlockHeader* header = HeaderOf(block);
        if (!header)
            return;
        header->mark = freedMark;
        --liveBlocks;
        std::free(header);
    }

    SIZE_T GetSize(void* block) override {
        TaskBlockHeader* header = HeaderOf(block);
        return header ? header->bytes : static_cast<SIZE_T>(-1);
    }

    int DidAlloc(void* block) override {
        if (!block)
            return -1;
        return HeaderOf(block) ? 1 : 0;
    }

    void HeapMinimize() override {}

    long liveBlocks = 0;
    bool refusing = false;
    bool unavailable = false;

private:
    static TaskBlockHeader* HeaderOf(void* block) {
        if (!block)
            return nullptr;
        auto* header = static_cast<TaskBlockHeader*>(block) - 1;
        return header->mark == liveMark ? header : nullptr;
    }

    ULONG references = 0;
};

TaskAllocator& TheAllocator() {
    static TaskAllocator allocator;
    return allocator;
}

} // namespace

HRESULT SHGetMalloc(IMalloc** allocator) {
    if (!allocator)
        return E_POINTER;
    // This switch affects SHGetMalloc alone; CoTaskMemAlloc goes on working unless `refusing` is
    // set.
    if (TheAllocator().unavailable) {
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
    return TheAllocator().liveBlocks;
}

void SetTaskAllocatorUnavailable(bool unavailable) {
    TheAllocator().unavailable = unavailable;
}

void SetTaskAllocatorRefusing(bool refusing) {
    TheAllocator().refusing = refusing;
}
