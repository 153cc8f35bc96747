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
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CItemEnumerator::AddRef() {
    return ++references;
}

ULONG CItemEnumerator::Release() {
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

ITEMIDLIST* CItemEnumerator::NextDirectoryList(int* error) {
    *error = 0;
    if (!directory || directoryDone)
        return nullptr;
    if (!readAhead)
        readAhead = std::make_unique<DirectoryReadAhead>(directory->Get(), flags);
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
    ULONG taken = 0;
    HRESULT failure = S_OK;
    while (taken < count) {
        ITEMIDLIST* list = nullptr;
        int error = 0;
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
    nextRecord = 0;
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
