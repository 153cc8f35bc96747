#include "shell/ShellManager.h"

#include <cstring>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"

CShellManager* ShellManagerInstance = nullptr;

namespace {

// Records are packed, so their counts are read through the packed field at any address.
UINT RecordSize(LPCITEMIDLIST item) {
    return item->mkid.cb;
}

LPCITEMIDLIST Advance(LPCITEMIDLIST item) {
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(item) + RecordSize(item));
}

constexpr UINT terminatorSize = 2;

// The list's bytes with the terminator; inline, as every row joins its list to its folder's.
inline UINT ListBytes(LPCITEMIDLIST list) {
    UINT size = terminatorSize;
    for (LPCITEMIDLIST item = list; RecordSize(item) != 0; item = Advance(item))
        size += RecordSize(item);
    return size;
}

// A block for a list whose every byte the caller writes at once, so it skips the zero fill.
LPITEMIDLIST AllocateUnfilled(IMalloc* allocator, UINT size) {
    return static_cast<LPITEMIDLIST>(allocator->Alloc(size));
}

} // namespace

CShellManager::CShellManager() {
    if (ShellManagerInstance)
        ThrowInvalidArgException();
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        ThrowInvalidArgException();
    shellAllocator = allocator;
    ShellManagerInstance = this;
}

CShellManager::~CShellManager() {
    if (ShellManagerInstance == this)
        ShellManagerInstance = nullptr;
    if (shellAllocator) {
        shellAllocator->Release();
        shellAllocator = nullptr;
    }
}

void CShellManager::RequireAllocator() const {
    if (!shellAllocator)
        ThrowInvalidArgException();
}

LPITEMIDLIST CShellManager::AllocateIdList(UINT size) {
    RequireAllocator();
    void* memory = shellAllocator->Alloc(size);
    if (memory)
        std::memset(memory, 0, size);
    return static_cast<LPITEMIDLIST>(memory);
}

void CShellManager::FreeIdList(LPITEMIDLIST list) {
    RequireAllocator();
    if (list)
        shellAllocator->Free(list);
}

int CShellManager::CountIdListItems(LPCITEMIDLIST list) {
    int count = 0;
    for (LPCITEMIDLIST item = list; item && RecordSize(item) != 0; item = Advance(item))
        ++count;
    return count;
}

UINT CShellManager::IdListByteSize(LPCITEMIDLIST list) {
    return list ? ListBytes(list) : 0;
}

LPITEMIDLIST CShellManager::NextIdListItem(LPCITEMIDLIST item) {
    return item ? const_cast<LPITEMIDLIST>(Advance(item)) : nullptr;
}

LPITEMIDLIST CShellManager::DuplicateIdList(LPCITEMIDLIST list) {
    RequireAllocator();
    if (!list)
        return nullptr;
    const UINT size = IdListByteSize(list);
    LPITEMIDLIST copy = AllocateUnfilled(shellAllocator, size);
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

LPITEMIDLIST CShellManager::JoinIdLists(LPCITEMIDLIST first, LPCITEMIDLIST second) {
    RequireAllocator();
    // No caller passes a null second list; it joins as the empty list.
    const UINT firstRecords = first ? ListBytes(first) - terminatorSize : 0;
    const UINT secondSize = second ? ListBytes(second) : terminatorSize;
    LPITEMIDLIST joined = AllocateUnfilled(shellAllocator, firstRecords + secondSize);
    if (!joined)
        return nullptr;
    auto* bytes = reinterpret_cast<BYTE*>(joined);
    if (firstRecords)
        std::memcpy(bytes, first, firstRecords);
    if (second)
        std::memcpy(bytes + firstRecords, second, secondSize);
    else
        std::memset(bytes + firstRecords, 0, terminatorSize);
    return joined;
}

int CShellManager::MakeParentIdList(LPCITEMIDLIST list, LPITEMIDLIST* parentOut) {
    RequireAllocator();
    const int count = CountIdListItems(list);
    if (count == 0)
        return -1;
    if (count == 1) {
        LPITEMIDLIST desktop = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) || !desktop)
            ThrowInvalidArgException();
        *parentOut = desktop;
        return 0;
    }
    UINT parentRecords = 0;
    LPCITEMIDLIST item = list;
    for (int index = 0; index < count - 1; ++index) {
        parentRecords += RecordSize(item);
        item = Advance(item);
    }
    // A refused allocation leaves the caller without a parent, as for a list with no records.
    LPITEMIDLIST parent = AllocateIdList(parentRecords + terminatorSize);
    if (!parent)
        return -1;
    std::memcpy(parent, list, parentRecords);
    *parentOut = parent;
    return count - 1;
}

HRESULT CShellManager::IdListFromPath(LPCWSTR path, LPITEMIDLIST& listOut) {
    if (!path)
        ThrowInvalidArgException();
    IShellFolder* desktop = nullptr;
    HRESULT result = SHGetDesktopFolder(&desktop);
    if (FAILED(result))
        return result;
    // The whole path is parsed: a path cut to a fixed buffer would name another folder.
    std::u16string buffer(path);
    listOut = nullptr;
    result = desktop->ParseDisplayName(nullptr, nullptr, buffer.data(), nullptr, &listOut, nullptr);
    desktop->Release();
    return result;
}
