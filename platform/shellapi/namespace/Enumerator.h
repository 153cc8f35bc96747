#pragma once
// The enumerator of every folder: first the records the folder made in advance (virtual items,
// drives, trashed items), then, for a file-system folder, the directory's entries in name order,
// each carrying the status captured for it. The directory is opened when the enumeration starts,
// so an unreadable folder fails there; its names are read and ordered at the first fetch, and
// their status ahead of the fetches on worker threads (see DirectoryReadAhead), which Reset and
// Release stop.

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/namespace/DirectoryReadAhead.h"
#include "platform/shellapi/namespace/ShellDiagnostics.h"

// An open directory: the enumerator reads it, and the folder that made the enumerator may look
// up entries relative to it meanwhile (holding it weakly, so nothing stays open after the
// enumerator is gone).
class DirectoryStream {
public:
    explicit DirectoryStream(DIR* directory) : directory(directory) {}
    ~DirectoryStream();
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* Get() const { return directory; }
    int Fd() const { return ::dirfd(directory); }

private:
    DIR* directory;
};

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

    // The directory being read; expired when there is none.
    std::weak_ptr<DirectoryStream> Stream() const { return directory; }

private:
    ~CItemEnumerator();
    // The next directory entry's list; null at the end, on a read error (`error` set) or when
    // the allocator refuses (`error` ENOMEM).
    ITEMIDLIST* NextDirectoryList(int* error);

    std::vector<std::string> records;
    size_t nextRecord = 0;
    std::shared_ptr<DirectoryStream> directory;
    // Made at the first fetch from the directory; destroyed (its workers joined) before the
    // directory closes.
    std::unique_ptr<DirectoryReadAhead> readAhead;
    bool directoryDone = false; // every entry handed out (until Reset)
    SHCONTF flags = 0;
    ULONG references = 1;
};
