/*
 * Hands out child items in two stages: first the prepared records, then the directory's entries,
 * read one at a time as they are asked for. Next drives both stages, Skip is built on Next, and
 * Reset takes both back to the start. The position is shared by all users of one enumerator.
 */
#include "platform/shellapi/Enumerator.h"

#include <cerrno>

#include "platform/shellapi/FileSystemAccess.h"
#include "platform/shellapi/ShellApi.h"

// The constructor below wraps only a non-null stream, so there is always one to close.
DirectoryStream::~DirectoryStream() {
    ::closedir(directory);
}

// Takes over `directory`, which may be null for records only. The flags filter directory entries
// alone; the caller has already chosen the records.
CItemEnumerator::CItemEnumerator(std::vector<std::string> records, DIR* directory, SHCONTF flags)
    : records(std::move(records)),
      directory(directory ? std::make_shared<DirectoryStream>(directory) : nullptr), flags(flags) {}

CItemEnumerator::~CItemEnumerator() = default;

HRESULT CItemEnumerator::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumIDList) {
        AddRef();
        *object = static_cast<IEnumIDList*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CItemEnumerator::AddRef() {
    return ++references;
}

// The count is copied first because the member is gone after the delete.
ULONG CItemEnumerator::Release() {
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

// Returns null both at the end and on failure; `error` is 0 only at the end.
ITEMIDLIST* CItemEnumerator::NextDirectoryList(int* error) {
    *error = 0;
    if (!directory)
        return nullptr;
    const bool wantFolders = (flags & SHCONTF_FOLDERS) != 0;
    const bool wantOthers = (flags & SHCONTF_NONFOLDERS) != 0;
    const bool wantHidden = (flags & SHCONTF_INCLUDEHIDDEN) != 0;
    for (;;) {
        // readdir returns null in both cases too and leaves errno alone at the end, so it is
        // cleared before each read.
        errno = 0;
        const dirent* entry = ::readdir(directory->Get());
        if (!entry) {
            *error = errno;
            return nullptr;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') {
            // "." and ".." are dropped even when hidden entries are wanted.
            if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))
                continue;
            if (!wantHidden)
                continue;
        }
        // d_type says enough for all but links and file systems that leave it unknown.
        EntryFacts facts;
        if (!ClassifyEntry(directory->Fd(), name, entry->d_type, &facts))
            continue; // gone since readdir saw it
        const bool folder = (facts.flags & ItemFlag::Folder) != 0;
        if (folder ? !wantFolders : !wantOthers)
            continue;
        ITEMIDLIST* list = MakeEntryList(name, facts.flags, facts.special);
        if (!list)
            *error = ENOMEM;
        return list;
    }
}

// The caller frees each list, as Skip does with CoTaskMemFree. Asking for 5 when 3 remain gives 3
// and S_FALSE.
HRESULT CItemEnumerator::Next(ULONG count, PITEMID_CHILD* lists, ULONG* fetched) {
    if (!lists || (count != 1 && !fetched))
        return E_INVALIDARG;
    ULONG taken = 0;
    HRESULT failure = S_OK;
    while (taken < count) {
        ITEMIDLIST* list = nullptr;
        int error = 0;
        if (nextRecord < records.size()) {
            list = MakeIdList(records[nextRecord]);
            // The position moves only on success, so a later call tries the same record again.
            if (list)
                ++nextRecord;
            else
                error = ENOMEM;
        } else {
            list = NextDirectoryList(&error);
        }
        if (!list) {
            // An error after some items were taken does not fail the call, so those lists still
            // reach the caller.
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

// Goes through Next so that filtered entries are not counted.
HRESULT CItemEnumerator::Skip(ULONG count) {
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

// Rewinding also makes the stream reflect the directory's current contents.
HRESULT CItemEnumerator::Reset() {
    nextRecord = 0;
    if (directory)
        ::rewinddir(directory->Get());
    return S_OK;
}

HRESULT CItemEnumerator::Clone(IEnumIDList** copy) {
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}
