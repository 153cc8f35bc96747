/*
 * Serves as the root of the item tree: it mixes three virtual items (home, computer, trash) with
 * the entries of the desktop directory. Parsing turns a name into a chain of records, outermost
 * first, and packs it into one list; the other methods take a single child record and branch on
 * its kind. The directory is looked up once per object, so listing, opening and naming through
 * that object agree on where entries live.
 */
#include "platform/shellapi/DesktopFolder.h"

#include "platform/shellapi/ComputerFolder.h"
#include "platform/shellapi/FileNameText.h"
#include "platform/shellapi/FileSystemAccess.h"
#include "platform/shellapi/FileSystemFolder.h"
#include "platform/shellapi/ItemContextMenu.h"
#include "platform/shellapi/ItemProperties.h"
#include "platform/shellapi/PathParsing.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/TrashFolder.h"
#include "platform/shellapi/UserDirectories.h"

namespace {

constexpr std::string_view computerUri = "computer:///";
constexpr std::string_view trashUri = "trash:///";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The records of a Desktop parsing name.
HRESULT ParseDesktopName(const std::string& name, std::string* records) {
    // Records are appended parent first, since each is read relative to the one before it. The
    // forms are told apart by how they begin, and a name that fits none, such as "~user" or
    // "docs/a", is refused.
    if (name.empty())
        return E_INVALIDARG;
    if (name[0] == '/')
        return ParseAbsolutePath(name, records);
    if (name == "~" || StartsWith(name, "~/")) {
        records->append(HomeRecord());
        // Extra slashes after the tilde are dropped: "~//docs" leaves "docs" to be parsed below
        // the home directory, while "~" and "~/" stop at the home record.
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
    // The exact trash names were handled above, so text follows the prefix here. The item is
    // looked up before anything is appended, so a miss leaves `records` as it was.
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

CDesktopFolder::CDesktopFolder() : desktopDirectory(DesktopDirectory()) {}

// An empty name is refused by ParseDesktopName. The list is set before the optional outputs, and
// on success the whole name counts as eaten, in UTF-16 units.
HRESULT CDesktopFolder::ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, ULONG* eaten,
                                         PIDLIST_RELATIVE* list, ULONG* attributes) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (!displayName)
        return E_INVALIDARG;
    const std::u16string_view text(displayName);
    std::string records;
    const HRESULT result = ParseDesktopName(FileNameFromWide(text), &records);
    if (FAILED(result))
        return result;
    *list = MakeIdList(records);
    if (!*list)
        return E_OUTOFMEMORY;
    if (eaten)
        *eaten = static_cast<ULONG>(text.size());
    // The item may lie deep below the desktop, as with "~/docs", so its real parent is resolved
    // from the list instead of assuming this folder. If that fails the attributes become 0 and the
    // call still succeeds.
    if (attributes) {
        ResolvedItem item;
        *attributes = SUCCEEDED(ResolveAbsoluteList(*list, &item))
                          ? AttributesOf(item.record, item.parent, *attributes)
                          : 0;
    }
    return S_OK;
}

HRESULT CDesktopFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    // The virtual items are folders, so they are offered only when folders are asked for.
    std::vector<std::string> records;
    if (flags & SHCONTF_FOLDERS)
        records = {HomeRecord(), ComputerRecord(), TrashRecord()};
    // The virtual items stay even when the desktop directory cannot be read.
    return EnumerateDirectory(desktopDirectory, flags, std::move(records), enumerator, false);
}

// Each virtual kind opens its own folder class. An entry must be a folder and is joined to the
// desktop directory; a drive record is refused here, as drives are children of the computer item.
HRESULT CDesktopFolder::BindChild(const ItemRecord& record, CShellFolderBase** folder) {
    switch (record.kind) {
    case ItemKind::Home:
        *folder = new CFileSystemFolder(HomeDirectory());
        return S_OK;
    case ItemKind::Computer:
        *folder = new CComputerFolder;
        return S_OK;
    case ItemKind::Trash:
        *folder = new CTrashFolder;
        return S_OK;
    case ItemKind::Entry:
        if (!record.IsFolder())
            return E_INVALIDARG;
        *folder = new CFileSystemFolder(JoinPath(desktopDirectory, record.name));
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

// Kinds that cannot be children of the desktop get no attributes rather than an error.
SFGAOF CDesktopFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested) {
    switch (record.kind) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Trash:
    case ItemKind::Entry:
        return AttributesOf(record, ItemParent{ParentKind::Desktop, desktopDirectory}, requested);
    default:
        return 0;
    }
}

// Entries follow the file naming rules of NameOfEntry. For the virtual items the parsing flag is
// tested first, because SHGDN_INFOLDER only changes the result when a parsing name is wanted.
HRESULT CDesktopFolder::NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) {
    if (record.kind == ItemKind::Entry)
        return NameOfEntry(record, desktopDirectory, flags, name);
    if (record.kind != ItemKind::Home && record.kind != ItemKind::Computer &&
        record.kind != ItemKind::Trash)
        return E_INVALIDARG;
    if (!(flags & SHGDN_FORPARSING))
        *name = NormalNameOf(record);
    else if (flags & SHGDN_INFOLDER)
        *name = InFolderParsingNameOf(record);
    else
        *name = ParsingNameOf(record, ItemParent{ParentKind::Desktop, desktopDirectory});
    return S_OK;
}

HRESULT CDesktopFolder::NameOfSelf(SHGDNF flags, std::u16string* name) {
    *name = (flags & SHGDN_FORPARSING) ? WideFromFileName(desktopDirectory) : u"Desktop";
    return S_OK;
}

ItemParent CDesktopFolder::ParentOfChildren() const {
    return ItemParent{ParentKind::Desktop, desktopDirectory};
}

// Sets the two fields that mark the desktop itself as the subject and leaves the rest of `subject`
// as it came.
bool CDesktopFolder::SelfAsMenuSubject(MenuSubject* subject) const {
    subject->isDesktop = true;
    subject->parent = ItemParent{ParentKind::Desktop, desktopDirectory};
    return true;
}

// Every call makes a new object, which looks up the desktop directory again.
HRESULT SHGetDesktopFolder(IShellFolder** folder) {
    if (!folder)
        return E_INVALIDARG;
    *folder = new CDesktopFolder;
    return S_OK;
}
