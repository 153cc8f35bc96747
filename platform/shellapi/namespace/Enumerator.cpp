/*
 * Serves a folder's items as separately allocated one-record lists, which the caller frees with
 * CoTaskMemFree. The first call of Next or NextCandidate fixes the road, and the other road's
 * calls then give E_UNEXPECTED until Reset. On the plain road Next draws from the records and then
 * from the read-ahead. By admission, NextCandidate and DecideCandidate alternate until the
 * candidates end, and only then does NextAdmitted hand out what was admitted.
 */
#include "platform/shellapi/namespace/Enumerator.h"

#include <cerrno>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"

DirectoryStream::~DirectoryStream() {
    ::closedir(directory);
}

CItemEnumerator::CItemEnumerator(std::vector<std::string> records, DIR* directory, SHCONTF flags)
    : records(std::move(records)),
      directory(directory ? std::make_shared<DirectoryStream>(directory) : nullptr), flags(flags) {}

CItemEnumerator::~CItemEnumerator() {
    // Joins the workers while the directory they read through is still open.
    readAhead.reset();
}

HRESULT CItemEnumerator::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumIDList) {
        AddRef();
        *object = static_cast<IEnumIDList*>(this);
        return S_OK;
    }
    // The two interfaces are separate bases, so each needs its own cast to give the right pointer.
    if (iid == IID_IAdmissionEnumIDList) {
        AddRef();
        *object = static_cast<IAdmissionEnumIDList*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CItemEnumerator::AddRef() {
    return ++references;
}

ULONG CItemEnumerator::Release() {
    // Kept in a local because no member may be read after the delete.
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

ITEMIDLIST* CItemEnumerator::NextDirectoryList(int* error) {
    *error = 0;
    // Without directoryDone, a fetch after the end would build a new read-ahead and start the
    // listing again.
    if (!directory || directoryDone)
        return nullptr;
    if (!readAhead)
        readAhead = std::make_unique<DirectoryReadAhead>(directory->Get(), flags);
    // When the allocator refuses, NextList still returns true, so the null list goes out with
    // ENOMEM and the read-ahead stays for the entries after it.
    ITEMIDLIST* list = nullptr;
    if (!readAhead->NextList(&list, error)) {
        // Everything is handed out: the names and their status go now, not at Release. A read
        // error is reported once, as readdir itself would.
        readAhead.reset();
        directoryDone = true;
        return nullptr;
    }
    return list;
}

HRESULT CItemEnumerator::Next(ULONG count, PITEMID_CHILD* lists, ULONG* fetched) {
    if (!lists || (count != 1 && !fetched))
        return E_INVALIDARG;
    if (road == Road::ByAdmission) {
        if (fetched)
            *fetched = 0;
        return E_UNEXPECTED;
    }
    road = Road::Plain;
    ULONG taken = 0;
    HRESULT failure = S_OK;
    while (taken < count) {
        ITEMIDLIST* list = nullptr;
        int error = 0;
        // The index moves only once the list exists, so a record that failed for lack of memory is
        // offered again by the next call.
        if (nextRecord < records.size()) {
            list = MakeIdList(records[nextRecord]);
            if (list)
                ++nextRecord;
            else
                error = ENOMEM;
        } else {
            list = NextDirectoryList(&error);
        }
        if (!list) {
            // An error becomes the result only if nothing was taken: with count 10 and a failure
            // after 3 lists, the caller gets fetched 3 and S_FALSE.
            if (error != 0 && taken == 0)
                failure = HresultFromErrno(error);
            break;
        }
        lists[taken++] = list;
    }
    if (fetched)
        *fetched = taken;
    if (FAILED(failure))
        return failure;
    return taken == count ? S_OK : S_FALSE;
}

HRESULT CItemEnumerator::Skip(ULONG count) {
    // Skipping makes and frees each list through Next, so it also fixes the plain road and is
    // refused by admission.
    for (ULONG skipped = 0; skipped < count; ++skipped) {
        PITEMID_CHILD list = nullptr;
        ULONG fetched = 0;
        const HRESULT result = Next(1, &list, &fetched);
        if (fetched == 0)
            return FAILED(result) ? result : S_FALSE;
        CoTaskMemFree(list);
    }
    return S_OK;
}

HRESULT CItemEnumerator::Reset() {
    road = Road::Open;
    nextRecord = 0;
    undecidedRecord = SIZE_MAX;
    admittedRecords.clear();
    nextAdmittedRecord = 0;
    candidatesDone = false;
    // The workers are joined before the stream they share is rewound.
    readAhead.reset();
    directoryDone = false;
    if (directory)
        ::rewinddir(directory->Get());
    return S_OK;
}

HRESULT CItemEnumerator::Clone(IEnumIDList** copy) {
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT CItemEnumerator::NextCandidate(PITEMID_CHILD* list) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (road == Road::Plain)
        return E_UNEXPECTED;
    road = Road::ByAdmission;
    // Refuses a candidate left without a verdict. The road must be set first, or DecideCandidate
    // would return E_UNEXPECTED and leave it waiting.
    DecideCandidate(FALSE);
    if (candidatesDone)
        return S_FALSE;
    if (nextRecord < records.size()) {
        *list = MakeIdList(records[nextRecord]);
        if (!*list) {
            // Ending the candidates here lets NextAdmitted hand out the records admitted so far.
            candidatesDone = true;
            return E_OUTOFMEMORY;
        }
        undecidedRecord = nextRecord++;
        return S_OK;
    }
    if (!directory) {
        candidatesDone = true;
        return S_FALSE;
    }
    if (!readAhead)
        readAhead = std::make_unique<DirectoryReadAhead>(directory->Get(), flags, true);
    int error = 0;
    if (!readAhead->NextCandidate(list, &error)) {
        candidatesDone = true;
        return error != 0 ? HresultFromErrno(error) : S_FALSE;
    }
    if (!*list) {
        // What was admitted before still comes out.
        readAhead->EndCandidates();
        candidatesDone = true;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CItemEnumerator::DecideCandidate(BOOL admitted) {
    if (road != Road::ByAdmission)
        return E_UNEXPECTED;
    // At most one candidate waits: a record if the index is set, otherwise one held by the
    // read-ahead.
    if (undecidedRecord != SIZE_MAX) {
        if (admitted)
            admittedRecords.push_back(undecidedRecord);
        undecidedRecord = SIZE_MAX;
    } else if (readAhead) {
        readAhead->Decide(admitted != FALSE);
    }
    return S_OK;
}

HRESULT CItemEnumerator::NextAdmitted(PITEMID_CHILD* list) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (road != Road::ByAdmission || !candidatesDone)
        return E_UNEXPECTED;
    // The index moves before the list is made, so unlike in Next a record that fails here is
    // passed over.
    if (nextAdmittedRecord < admittedRecords.size()) {
        *list = MakeIdList(records[admittedRecords[nextAdmittedRecord++]]);
        return *list ? S_OK : E_OUTOFMEMORY;
    }
    if (!readAhead)
        return S_FALSE;
    int error = 0;
    if (!readAhead->NextList(list, &error)) {
        // The names and their status go now, not at Release.
        readAhead.reset();
        return S_FALSE;
    }
    return *list ? S_OK : E_OUTOFMEMORY;
}
