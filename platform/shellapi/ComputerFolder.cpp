/*
 * Presents the mounted drives as children of one folder. Drives come fresh from ListDrives on each
 * parse or enumeration, are packed into records by MakeDriveRecordFor, and come back as decoded
 * records when a child is opened, named or asked for its attributes. No drive list is kept between
 * calls, so a record can outlive its mount.
 */
#include "platform/shellapi/ComputerFolder.h"

#include "platform/shellapi/Enumerator.h"
#include "platform/shellapi/FileNameText.h"
#include "platform/shellapi/FileSystemFolder.h"
#include "platform/shellapi/ItemProperties.h"
#include "platform/shellapi/MountTable.h"

// Names are compared byte for byte, and the first drive in ListDrives order wins when two share a
// display name. On success the whole name counts as eaten, in UTF-16 units.
HRESULT CComputerFolder::ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, ULONG* eaten,
                                          PIDLIST_RELATIVE* list, ULONG* attributes) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (!displayName || !*displayName)
        return E_INVALIDARG;
    const std::u16string_view text(displayName);
    const std::string bytes = FileNameFromWide(text);
    // A drive by its mount point (its parsing name) or by its name.
    for (const Drive& drive : ListDrives()) {
        if (drive.mountPoint != bytes && drive.displayName != bytes)
            continue;
        *list = MakeIdList(MakeDriveRecordFor(drive));
        if (!*list)
            return E_OUTOFMEMORY;
        if (eaten)
            *eaten = static_cast<ULONG>(text.size());
        // `attributes` carries the requested mask in and the answer out; the record is decoded
        // from the new list itself.
        if (attributes) {
            ItemRecord record;
            ReadItemRecord(&(*list)->mkid, &record);
            *attributes = AttributesOf(record, ItemParent{ParentKind::Computer, {}}, *attributes);
        }
        return S_OK;
    }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT CComputerFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    std::vector<std::string> records;
    // Drives count as folders, so without this flag the enumerator is empty but the call still
    // succeeds.
    if (flags & SHCONTF_FOLDERS) {
        for (const Drive& drive : ListDrives()) {
            // A drive that yields no record is left out without failing the others.
            std::string record = MakeDriveRecordFor(drive);
            if (!record.empty())
                records.push_back(std::move(record));
        }
    }
    *enumerator = new CItemEnumerator(std::move(records), nullptr, flags);
    return S_OK;
}

HRESULT CComputerFolder::BindChild(const ItemRecord& record, CShellFolderBase** folder) {
    // A list from outside may name any folder as a drive: only what is mounted now binds.
    if (record.kind != ItemKind::Drive || !IsCurrentMountPoint(std::string(record.mountPoint)))
        return E_INVALIDARG;
    *folder = new CFileSystemFolder(std::string(record.mountPoint));
    return S_OK;
}

SFGAOF CComputerFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested) {
    if (record.kind != ItemKind::Drive)
        return 0;
    return AttributesOf(record, ItemParent{ParentKind::Computer, {}}, requested);
}

// The parsing name is the mount point, even when an in-folder name is asked for.
HRESULT CComputerFolder::NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) {
    if (record.kind != ItemKind::Drive)
        return E_INVALIDARG;
    if (flags & SHGDN_FORPARSING)
        *name = WideFromFileName(record.mountPoint);
    else
        *name = NormalNameOf(record);
    return S_OK;
}

// The parsing name must stay one that ParseDesktopName in DesktopFolder.cpp accepts.
HRESULT CComputerFolder::NameOfSelf(SHGDNF flags, std::u16string* name) {
    *name = (flags & SHGDN_FORPARSING) ? u"computer:///" : u"Computer";
    return S_OK;
}

// The path is empty because drives share no directory.
ItemParent CComputerFolder::ParentOfChildren() const {
    return ItemParent{ParentKind::Computer, {}};
}
