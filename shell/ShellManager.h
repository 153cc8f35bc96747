#pragma once
// The one service object for item identifier lists: it holds the shell's task allocator and makes,
// copies, joins, measures and cuts back every list that a shell control keeps.

#include "platform/framework/Object.h"
#include "platform/shellapi/ShellTypes.h"

class CShellManager : public CObject {
public:
    // Throws CInvalidArgException when a manager already exists or the allocator is unavailable.
    CShellManager();
    ~CShellManager() override;
    CShellManager(const CShellManager&) = delete;
    CShellManager& operator=(const CShellManager&) = delete;

    // `size` zeroed bytes of allocator memory, or null when the allocator refuses.
    LPITEMIDLIST AllocateIdList(UINT size);
    void FreeIdList(LPITEMIDLIST list);
    int CountIdListItems(LPCITEMIDLIST list);
    UINT IdListByteSize(LPCITEMIDLIST list);
    LPITEMIDLIST NextIdListItem(LPCITEMIDLIST item);
    LPITEMIDLIST DuplicateIdList(LPCITEMIDLIST list);
    LPITEMIDLIST JoinIdLists(LPCITEMIDLIST first, LPCITEMIDLIST second);
    // The record count of the parent list written to `parentOut`; -1 (nothing written) when the
    // list has no records.
    int MakeParentIdList(LPCITEMIDLIST list, LPITEMIDLIST* parentOut);
    // Any parsing name that the Desktop accepts; on success `listOut` is a new absolute list.
    HRESULT IdListFromPath(LPCWSTR path, LPITEMIDLIST& listOut);

    IMalloc* shellAllocator = nullptr;

private:
    void RequireAllocator() const;
};

// The live manager, null while none exists.
extern CShellManager* ShellManagerInstance;
