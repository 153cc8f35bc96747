#pragma once
// Owning handles for what the shell trees take and give back: folder and enumerator references,
// item identifier lists and records on their way into the tree. Internal to shelltree/.

#include <memory>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/ShellTypes.h"
#include "shell/ShellItemInfo.h"
#include "shell/ShellManager.h"

namespace shelltree {

template <typename Interface>
struct ReleaseReference {
    void operator()(Interface* object) const { object->Release(); }
};
using FolderReference = std::unique_ptr<IShellFolder, ReleaseReference<IShellFolder>>;
using EnumeratorReference = std::unique_ptr<IEnumIDList, ReleaseReference<IEnumIDList>>;

struct FreeRecord {
    void operator()(ShellItemInfo* record) const { FreeShellItemInfo(record); }
};
// A record on its way into the tree: freed unless the tree took it.
using PendingRecord = std::unique_ptr<ShellItemInfo, FreeRecord>;

struct FreeList {
    void operator()(ITEMIDLIST* list) const { ShellManagerInstance->FreeIdList(list); }
};
using OwnedIdList = std::unique_ptr<ITEMIDLIST, FreeList>;

inline CShellManager& RequireShellManager() {
    if (!ShellManagerInstance)
        ThrowInvalidArgException();
    return *ShellManagerInstance;
}

// The record of the Desktop as a root item (`size` bytes, its relative list the Desktop's own and
// its full list a copy), with the Desktop folder in `desktopOut`; null when the Desktop's list or
// folder is unavailable. No shell manager, or no memory for the record, throws
// CInvalidArgException.
inline PendingRecord MakeDesktopRecord(SIZE_T size, FolderReference& desktopOut) {
    CShellManager& manager = RequireShellManager();
    LPITEMIDLIST desktopList = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList)) || !desktopList)
        return nullptr;
    OwnedIdList ownedDesktopList(desktopList);
    IShellFolder* desktopFolder = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktopFolder)) || !desktopFolder)
        return nullptr;
    desktopOut.reset(desktopFolder);

    PendingRecord record(AllocateShellItemInfo(size));
    if (!record)
        ThrowInvalidArgException();
    record->relativeIdList = ownedDesktopList.release();
    record->fullIdList = manager.DuplicateIdList(record->relativeIdList);
    return record;
}

} // namespace shelltree
