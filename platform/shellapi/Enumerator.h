#pragma once
// The enumerator of every folder: first the records the folder made in advance (virtual items,
// drives, trashed items), then, for a file-system folder, the directory's entries as readdir
// gives them. The directory is opened when the enumeration starts, so an unreadable folder fails
// there, and read lazily, one entry per fetched item, so a huge folder costs only what is taken.

#include <dirent.h>

#include <string>
#include <vector>

#include "platform/shellapi/ShellDiagnostics.h"
#include "platform/shellapi/ShellTypes.h"

class CItemEnumerator final : public IEnumIDList, public CountedShellObject {
public:
    // Takes over `directory` (may be null). `flags` are the SHCONTF flags for its entries.
    CItemEnumerator(std::vector<std::string> records, DIR* directory, SHCONTF flags);
    CItemEnumerator(const CItemEnumerator&) = delete;
    CItemEnumerator& operator=(const CItemEnumerator&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, PITEMID_CHILD* lists, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumIDList** copy) override;

private:
    ~CItemEnumerator();
    // The next directory entry's list; null at the end, on a read error (`error` set) or when
    // the allocator refuses (`error` ENOMEM).
    ITEMIDLIST* NextDirectoryList(int* error);

    std::vector<std::string> records;
    size_t nextRecord = 0;
    DIR* directory = nullptr;
    SHCONTF flags = 0;
    ULONG references = 1;
};
