#include "platform/shellapi/namespace/DesktopFolder.h"

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/namespace/ComputerFolder.h"
#include "platform/shellapi/namespace/FileSystemFolder.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/namespace/PathParsing.h"
#include "platform/shellapi/namespace/TrashFolder.h"
#include "platform/win/LanguageTables.h"

namespace {

constexpr std::string_view computerUri = "computer:///";
constexpr std::string_view trashUri = "trash:///";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The records of a Desktop parsing name.
HRESULT ParseDesktopName(const std::string& name, std::string* records) {
    if (name.empty())
        return E_INVALIDARG;
    if (name[0] == '/')
        return ParseAbsolutePath(name, records);
    if (name == "~" || StartsWith(name, "~/")) {
        records->append(HomeRecord());
        const std::string_view rest = std::string_view(name).substr(1);
        if (rest.find_first_not_of('/') == std::string_view::npos)
            return S_OK;
        return ParseRelativePath(HomeDirectory(), rest.substr(rest.find_first_not_of('/')),
                                 records);
    }
    if (name == computerUri || name == "computer://" || name == "computer:") {
        records->append(ComputerRecord());
        return S_OK;
    }
    if (name == trashUri || name == "trash://" || name == "trash:") {
        records->append(TrashRecord());
        return S_OK;
    }
    if (StartsWith(name, trashUri)) {
        const std::string item = FindTrashedItemRecord(name.substr(trashUri.size()));
        if (item.empty())
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        records->append(TrashRecord());
        records->append(item);
        return S_OK;
    }
    return E_INVALIDARG; // relative paths name nothing here
}

} // namespace

CDesktopFolder::CDesktopFolder()
    : CShellFolderBase(KindBit(ItemKind::Home) | KindBit(ItemKind::Computer) |
                       KindBit(ItemKind::Trash) | KindBit(ItemKind::Entry)),
      desktopDirectory(DesktopDirectory()) {}

HRESULT CDesktopFolder::ParseChildName(const std::string& name, std::string* records) {
    return ParseDesktopName(name, records);
}

// A parsed name may lead anywhere from the Desktop: through the computer item and a drive, or
// through Home.
SFGAOF CDesktopFolder::AttributesOfParsed(PCUIDLIST_RELATIVE list, SFGAOF requested) {
    ResolvedItem item;
    return SUCCEEDED(ResolveAbsoluteList(list, &item))
               ? AttributesOf(item.record, item.parent, requested)
               : 0;
}

HRESULT CDesktopFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    std::vector<std::string> records;
    if (flags & SHCONTF_FOLDERS)
        records = {HomeRecord(), ComputerRecord(), TrashRecord()};
    // The virtual items stay even when the desktop directory cannot be read.
    return EnumerateDirectory(desktopDirectory, flags, std::move(records), enumerator, false);
}

HRESULT CDesktopFolder::BindChild(const ItemRecord& record, CShellFolderBase** folder) {
    if (record.kind == ItemKind::Home)
        *folder = new CFileSystemFolder(HomeDirectory());
    else if (record.kind == ItemKind::Computer)
        *folder = new CComputerFolder;
    else if (record.kind == ItemKind::Trash)
        *folder = new CTrashFolder;
    else if (record.IsFolder())
        *folder = new CFileSystemFolder(JoinPath(desktopDirectory, record.name));
    else
        return E_INVALIDARG;
    return S_OK;
}

SFGAOF CDesktopFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                                         AttributeQueryScope& query) {
    return AttributesOf(record, ItemParent{ParentKind::Desktop, desktopDirectory}, requested,
                        &query);
}

HRESULT CDesktopFolder::NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) {
    if (record.kind == ItemKind::Entry)
        return NameOfEntry(record, desktopDirectory, flags, name);
    if (!(flags & SHGDN_FORPARSING))
        *name = NormalNameOf(record);
    else if (flags & SHGDN_INFOLDER)
        *name = InFolderParsingNameOf(record);
    else
        *name = ParsingNameOf(record, ItemParent{ParentKind::Desktop, desktopDirectory});
    return S_OK;
}

HRESULT CDesktopFolder::NameOfSelf(SHGDNF flags, std::u16string* name) {
    *name =
        (flags & SHGDN_FORPARSING) ? WideFromFileName(desktopDirectory) : TranslateText(u"Desktop");
    return S_OK;
}

ItemParent CDesktopFolder::ParentOfChildren() const {
    return ItemParent{ParentKind::Desktop, desktopDirectory};
}

bool CDesktopFolder::SelfAsMenuSubject(MenuSubject* subject) const {
    subject->isDesktop = true;
    subject->parent = ItemParent{ParentKind::Desktop, desktopDirectory};
    return true;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
    if (!folder)
        return E_INVALIDARG;
    *folder = new CDesktopFolder;
    return S_OK;
}
