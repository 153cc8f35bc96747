/*
 * Implements the folder interface once for all folder classes, on top of virtual operations that
 * deal with a single child record. A list of several records is walked from folder object to
 * folder object; the walk owns one reference at a time and passes it on level by level. The folder
 * reached last then answers for the last record. An empty list means the folder itself, where the
 * operation has an answer for that.
 */
#include "platform/shellapi/namespace/ShellFolderBase.h"

#include <cstring>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/ItemProperties.h"

// Three characters take a block of 8 bytes, since the terminator needs a unit of its own. The
// STRRET is written only on success, and its receiver then owns the block; StrRetToBufW, for one,
// frees it.
HRESULT MakeStrRet(const std::u16string& text, STRRET* name) {
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    copy[text.size()] = 0;
    name->uType = STRRET_WSTR;
    name->pOleStr = copy;
    return S_OK;
}

HRESULT CShellFolderBase::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IShellFolder) {
        AddRef();
        *object = static_cast<IShellFolder*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The count is a plain integer, so threads must not take or drop references to the same folder at
// the same time.
ULONG CShellFolderBase::AddRef() {
    return ++references;
}

// The new count is kept in a local because the member is gone once the object has deleted itself.
// A new folder starts with one reference, which belongs to its creator.
ULONG CShellFolderBase::Release() {
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CShellFolderBase::ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, ULONG* eaten,
                                           PIDLIST_RELATIVE* list, ULONG* attributes) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (!displayName || !*displayName)
        return E_INVALIDARG;
    const std::u16string_view text(displayName);
    std::string records;
    const HRESULT result = ParseChildName(FileNameFromWide(text), &records);
    if (FAILED(result))
        return result;
    *list = MakeIdList(records);
    if (!*list)
        return E_OUTOFMEMORY;
    // A name is parsed whole or not at all, so the count is its full length in 16-bit units, not
    // in file-name bytes.
    if (eaten)
        *eaten = static_cast<ULONG>(text.size());
    // On entry this holds the attributes the caller asks about, on return the answer.
    if (attributes)
        *attributes = AttributesOfParsed(*list, *attributes);
    return S_OK;
}

// Works from the records alone, without binding any folder. Each record before the last extends
// the directory: for a folder at /home/a and a list of b and c, c is described with /home/a/b as
// its parent.
SFGAOF CShellFolderBase::AttributesOfParsed(PCUIDLIST_RELATIVE list, SFGAOF requested) {
    ItemParent parent = ParentOfChildren();
    const SHITEMID* last = LastRecord(list);
    for (const SHITEMID* at = &list->mkid; at != last; at = NextRecord(at)) {
        ItemRecord record;
        if (ReadItemRecord(at, &record))
            parent = ItemParent{ParentKind::Directory, JoinPath(parent.directory, record.name)};
    }
    ItemRecord record;
    if (!last || !ReadItemRecord(last, &record))
        return 0;
    return AttributesOf(record, parent, requested);
}

HRESULT CShellFolderBase::BindToObject(PCUIDLIST_RELATIVE list, IBindCtx*, REFIID iid,
                                       void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!list)
        return E_INVALIDARG;
    if (!(iid == IID_IShellFolder || iid == IID_IUnknown))
        return E_NOINTERFACE;
    CShellFolderBase* current = this;
    // Taking a reference to this folder as well lets the loop release every level alike, the first
    // included.
    AddRef();
    for (const SHITEMID* at = &list->mkid; RecordSize(at) != 0; at = NextRecord(at)) {
        ItemRecord record;
        CShellFolderBase* next = nullptr;
        const HRESULT result =
            ReadItemRecord(at, &record) ? current->BindHeldChild(record, &next) : E_INVALIDARG;
        // Released before the result is checked, so the failure path owes nothing: the child, if
        // there is one, has its own reference.
        current->Release();
        if (FAILED(result))
            return result;
        current = next;
    }
    // The caller's reference comes from QueryInterface, and the walk's own is dropped after it.
    // With an empty list the loop does not run and the caller gets this same folder.
    const HRESULT result = current->QueryInterface(iid, object);
    current->Release();
    return result;
}

HRESULT CShellFolderBase::BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

// An order of -1 is returned as 0x0000FFFF, which is still a success code and reads back as -1
// from its low half. The column is ignored, so every column sorts by the same order.
HRESULT CShellFolderBase::CompareIDs(LPARAM, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) {
    if (!first || !second)
        return E_INVALIDARG;
    // The sorts' case, two entries differing in folder flag or name: their first records decide,
    // as in CompareItemLists, without its walk. Equal names (the same record) take the full road.
    int result = 0;
    BYTE aFlags;
    BYTE bFlags;
    std::string_view aName;
    std::string_view bName;
    if (PeekEntry(&first->mkid, &aFlags, &aName) && PeekEntry(&second->mkid, &bFlags, &bName)) {
        result = CompareEntryFlags(aFlags, bFlags);
        if (!result)
            result = CompareNaturalNames(aName, bName);
    }
    // Zero means either a tie or that one of the first records could not be peeked at as an entry;
    // both need the full comparison.
    if (!result)
        result = CompareItemLists(first, second);
    // A success code whose low 16 bits, read as signed, carry the order.
    return static_cast<HRESULT>(static_cast<USHORT>(static_cast<short>(result)));
}

HRESULT CShellFolderBase::CreateViewObject(HWND, REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

// On success the caller must release the folder; on failure the pointer is null and nothing is
// owed. The last record is read but not checked against the kinds its folder holds, so callers go
// through Holds or AttributesOfHeldChild before they use it.
HRESULT CShellFolderBase::FolderOfLastRecord(PCUIDLIST_RELATIVE list, CShellFolderBase** folder,
                                             ItemRecord* record) {
    *folder = nullptr;
    if (IsEmptyList(list))
        return E_INVALIDARG;
    CShellFolderBase* current = this;
    AddRef();
    const SHITEMID* at = &list->mkid;
    for (;;) {
        if (!ReadItemRecord(at, record)) {
            current->Release();
            return E_INVALIDARG;
        }
        // Looking ahead keeps the last record from being bound, as it may be no folder at all. A
        // list of three records binds twice.
        const SHITEMID* next = NextRecord(at);
        if (RecordSize(next) == 0) {
            *folder = current;
            return S_OK;
        }
        CShellFolderBase* child = nullptr;
        const HRESULT result = current->BindHeldChild(*record, &child);
        current->Release();
        if (FAILED(result))
            return result;
        current = child;
        at = next;
    }
}

HRESULT CShellFolderBase::GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists,
                                          SFGAOF* attributes) {
    if (!attributes || (count > 0 && !lists))
        return E_INVALIDARG;
    const SFGAOF requested = *attributes;
    // The items share their folder's facts (its writability, the share definitions).
    AttributeQueryScope query;
    // Only attributes shared by all items survive: with 0x7 requested, items answering 0x5 and 0x6
    // leave 0x4. No items give 0 rather than everything asked for.
    SFGAOF common = count > 0 ? requested : 0;
    for (UINT index = 0; index < count; ++index) {
        ItemRecord record;
        // A child of this folder (the views' case) needs no binding and no reference.
        const SHITEMID* first = IsEmptyList(lists[index]) ? nullptr : &lists[index]->mkid;
        if (first && RecordSize(NextRecord(first)) == 0) {
            if (!ReadRecordQuickly(first, &record))
                return E_INVALIDARG;
            // A record of a kind this folder does not hold answers 0, which clears the common set
            // but does not fail the call.
            common &= AttributesOfHeldChild(record, requested, query);
            continue;
        }
        CShellFolderBase* folder = nullptr;
        const HRESULT result = FolderOfLastRecord(lists[index], &folder, &record);
        if (FAILED(result))
            return result;
        common &= folder->AttributesOfHeldChild(record, requested, query);
        folder->Release();
    }
    *attributes = common;
    return S_OK;
}

HRESULT CShellFolderBase::GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY lists,
                                        REFIID iid, UINT*, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IContextMenu2 extends the other two interfaces, so the one pointer returned below serves all
    // three ids.
    if (!(iid == IID_IContextMenu || iid == IID_IContextMenu2 || iid == IID_IUnknown))
        return E_NOINTERFACE;
    if (count == 0 || !lists)
        return E_INVALIDARG;
    std::vector<MenuSubject> subjects;
    subjects.reserve(count);
    for (UINT index = 0; index < count; ++index) {
        MenuSubject subject;
        if (!lists[index])
            return E_INVALIDARG;
        if (IsEmptyList(lists[index])) {
            if (!SelfAsMenuSubject(&subject))
                return E_INVALIDARG;
        } else {
            CShellFolderBase* folder = nullptr;
            ItemRecord record;
            const HRESULT found = FolderOfLastRecord(lists[index], &folder, &record);
            if (FAILED(found))
                return found;
            subject.parent = folder->ParentOfChildren();
            folder->Release();
            // The subject gets its own copy of the record bytes, as the caller may free its lists
            // while the menu is still open. The two zero bytes added after them are the
            // terminator, which makes the copy a complete one-record list.
            subject.record.assign(reinterpret_cast<const char*>(record.raw), record.size);
            subject.record.append(2, '\0');
        }
        subjects.push_back(std::move(subject));
    }
    *object = NewItemContextMenu(std::move(subjects), owner);
    return S_OK;
}

// GetUIObjectOf turns false into E_INVALIDARG, so a folder without an override has no menu for the
// empty list.
bool CShellFolderBase::SelfAsMenuSubject(MenuSubject*) const {
    return false;
}

HRESULT CShellFolderBase::GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF flags, STRRET* name) {
    if (!name || !list)
        return E_INVALIDARG;
    // A buffer per thread, borrowed for the call (a nested call finds it empty and makes its
    // own): no allocation per name once it has grown.
    thread_local std::u16string buffer;
    std::u16string text = std::move(buffer);
    text.clear();
    // Runs on every way out, early failures included, so the grown buffer is not lost. By then
    // MakeStrRet has already copied the text.
    struct GiveBack {
        std::u16string& text;
        ~GiveBack() { buffer = std::move(text); }
    } giveBack{text};
    HRESULT result;
    if (IsEmptyList(list)) {
        result = NameOfSelf(flags, &text);
    } else {
        CShellFolderBase* folder = nullptr;
        ItemRecord record;
        result = FolderOfLastRecord(list, &folder, &record);
        if (FAILED(result))
            return result;
        result = folder->Holds(record) ? folder->NameOfChild(record, flags, &text) : E_INVALIDARG;
        folder->Release();
    }
    if (FAILED(result))
        return result;
    return MakeStrRet(text, name);
}

HRESULT CShellFolderBase::SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF,
                                    PITEMID_CHILD* newList) {
    if (newList)
        *newList = nullptr;
    return E_NOTIMPL;
}

HRESULT CShellFolderBase::NameOfSelf(SHGDNF, std::u16string*) {
    return E_INVALIDARG;
}
