#pragma once
// The enumerator of every folder: first the records the folder made in advance (virtual items,
// drives, trashed items), then, for a file-system folder, the directory's entries in name order,
// each carrying the status captured for it. The directory is opened when the enumeration starts,
// so an unreadable folder fails there; its names are read and ordered at the first fetch, and
// their status ahead of the fetches on worker threads (see DirectoryReadAhead), which Reset and
// Release stop. Through IAdmissionEnumIDList (its contract is in ShellTypes.h) the caller sees
// each item before its status is read and the status is read, and read ahead, only for the
// items it admits.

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

class CItemEnumerator final : public IEnumIDList,
                              public IAdmissionEnumIDList,
                              public CountedShellObject {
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
    HRESULT NextCandidate(PITEMID_CHILD* list) override;
    HRESULT DecideCandidate(BOOL admitted) override;
    HRESULT NextAdmitted(PITEMID_CHILD* list) override;

    // The directory being read; expired when there is none.
    std::weak_ptr<DirectoryStream> Stream() const { return directory; }

private:
    ~CItemEnumerator();
    // The next directory entry's list; null at the end, on a read error (`error` set) or when
    // the allocator refuses (`error` ENOMEM).
    ITEMIDLIST* NextDirectoryList(int* error);

    enum class Road { Open, Plain, ByAdmission };
    Road road = Road::Open;
    std::vector<std::string> records;
    size_t nextRecord = 0;
    // By admission: the record offered and waiting for its verdict, the admitted records, and
    // the next of them to hand out.
    size_t undecidedRecord = SIZE_MAX;
    std::vector<size_t> admittedRecords;
    size_t nextAdmittedRecord = 0;
    bool candidatesDone = false;
    std::shared_ptr<DirectoryStream> directory;
    // Made at the first fetch from the directory; destroyed (its workers joined) before the
    // directory closes.
    std::unique_ptr<DirectoryReadAhead> readAhead;
    bool directoryDone = false; // every entry handed out (until Reset)
    SHCONTF flags = 0;
    ULONG references = 1;
};
