#include "platform/shellapi/namespace/ComputerFolder.h"

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/namespace/Enumerator.h"
#include "platform/shellapi/namespace/FileSystemFolder.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/win/LanguageTables.h"

// A drive by its mount point (its parsing name) or by its name.
HRESULT CComputerFolder::ParseChildName(const std::string& name, std::string* records) {
    for (const Drive& drive : ListDrives()) {
        if (drive.mountPoint == name || drive.displayName == name) {
            records->append(MakeDriveRecordFor(drive));
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT CComputerFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    std::vector<std::string> records;
    if (flags & SHCONTF_FOLDERS) {
        for (const Drive& drive : ListDrives()) {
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
    if (!IsCurrentMountPoint(std::string(record.mountPoint)))
        return E_INVALIDARG;
    *folder = new CFileSystemFolder(std::string(record.mountPoint));
    return S_OK;
}

SFGAOF CComputerFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                                          AttributeQueryScope& query) {
    return AttributesOf(record, ItemParent{ParentKind::Computer, {}}, requested, &query);
}

HRESULT CComputerFolder::NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) {
    if (flags & SHGDN_FORPARSING)
        *name = WideFromFileName(record.mountPoint);
    else
        *name = NormalNameOf(record);
    return S_OK;
}

HRESULT CComputerFolder::NameOfSelf(SHGDNF flags, std::u16string* name) {
    *name = (flags & SHGDN_FORPARSING) ? u"computer:///" : TranslateText(u"Computer");
    return S_OK;
}

ItemParent CComputerFolder::ParentOfChildren() const {
    return ItemParent{ParentKind::Computer, {}};
}
