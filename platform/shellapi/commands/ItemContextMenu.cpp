/*
 * Builds a context menu for a set of shell items and carries out the command chosen from it.
 * QueryContextMenu inserts the verbs that Applies allows, and InvokeCommand checks Applies again
 * before it passes control to one of the Run methods. Menu identifiers, the Verb enumeration and
 * the verbs table share the same offsets, so an offset stands for the same command everywhere.
 * Each method resolves the subjects anew and gets their paths through PathOfSubject; nothing
 * resolved is kept between calls.
 */
#include "platform/shellapi/commands/ItemContextMenu.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/commands/DefaultApplication.h"
#include "platform/shellapi/commands/ItemClipboard.h"
#include "platform/shellapi/commands/PropertiesDialog.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/trash/Trash.h"
#include "platform/shellapi/trash/TrashWriter.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/MenuApi.h"

namespace {

struct VerbInfo {
    const char16_t* text;
    const char* verb;
    const char* help;
};
// Indexed by CItemContextMenu::Verb, so the rows must keep the order of that enumeration. Only
// `text` goes through translation; `verb` is what InvokeCommand compares callers' strings with.
constexpr VerbInfo verbs[CItemContextMenu::VerbCount] = {
    {u"Open", "open", "Opens the item in its default application."},
    {u"Copy Location", "copylocation", "Puts the item's location on the clipboard."},
    {u"Move to Trash", "trash", "Moves the item into the trash."},
    {u"Properties", "properties", "Shows the item's properties."},
};

// Lets a loop go on through the remaining items after a failure and still report the earliest one.
HRESULT FirstFailure(HRESULT kept, HRESULT next) {
    return FAILED(kept) ? kept : next;
}

// "/home/a.txt" gives "/home" and "/a.txt" gives "/", since cutting at slash 0 would leave
// nothing. A path without a slash gives an empty text.
std::u16string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return WideFromFileName(slash == 0 ? std::string("/") : path.substr(0, slash));
}

// What the item of a row was when its folder was listed (the kind alone for items that were not
// listed, such as parsed names).
ExpectedItem ExpectedItemOf(const ItemRecord& record) {
    ExpectedItem expected;
    // Tested before the other kinds, so a link is expected to be a link itself, whatever the
    // record says of it as a folder or special file.
    if (record.Has(ItemFlag::Link)) {
        expected.kind = S_IFLNK;
    } else {
        switch (record.special) {
        case SpecialFile::Fifo:
            expected.kind = S_IFIFO;
            break;
        case SpecialFile::Socket:
            expected.kind = S_IFSOCK;
            break;
        case SpecialFile::CharacterDevice:
            expected.kind = S_IFCHR;
            break;
        case SpecialFile::BlockDevice:
            expected.kind = S_IFBLK;
            break;
        case SpecialFile::None:
            expected.kind = record.IsFolder() ? S_IFDIR : S_IFREG;
            break;
        }
    }
    CapturedStatus status;
    // Device and inode are filled in only when the record carries a captured status; otherwise
    // `identified` is left alone and the kind is all there is to compare.
    if (ReadCapturedStatus(record, &status)) {
        expected.identified = true;
        expected.device = status.device;
        expected.inode = status.inode;
    }
    return expected;
}

// The status of a path, links followed where they lead anywhere.
bool StatusOf(const std::string& path, struct stat* status) {
    // The lstat fallback serves links whose target cannot be reached: they show their own status
    // instead of none.
    return StatPath(path, status) || ::lstat(path.c_str(), status) == 0;
}

} // namespace

std::optional<std::string> PathOfSubject(const ResolvedItem& item) {
    if (item.isDesktop)
        return item.parent.directory;
    return FileSystemPathOf(item.record, item.parent);
}

CItemContextMenu::CItemContextMenu(std::vector<MenuSubject> subjects, HWND owner)
    : subjects(std::move(subjects)), owner(owner) {}

// The new object starts with a reference count of 1, which belongs to the caller, who gives it up
// with Release.
IContextMenu2* NewItemContextMenu(std::vector<MenuSubject> subjects, HWND owner) {
    return new CItemContextMenu(std::move(subjects), owner);
}

HRESULT CItemContextMenu::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IContextMenu || iid == IID_IContextMenu2) {
        AddRef();
        *object = static_cast<IContextMenu2*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CItemContextMenu::AddRef() {
    return ++references;
}

ULONG CItemContextMenu::Release() {
    // The count is copied first because `delete this` destroys the member that holds it.
    const ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

// A verb applies to the whole selection or not at all: one item without a path rules out Copy
// Location and Move to Trash for all the others. An empty selection has no verbs.
bool CItemContextMenu::Applies(Verb verb) const {
    if (subjects.empty())
        return false;
    switch (verb) {
    case Open:
    case Properties:
        return true;
    case CopyLocation:
        for (const MenuSubject& subject : subjects)
            if (!PathOfSubject(subject.Resolve()))
                return false;
        return true;
    case MoveToTrash:
        for (const MenuSubject& subject : subjects) {
            const ResolvedItem item = subject.Resolve();
            if (item.isDesktop || item.record.kind != ItemKind::Entry || !PathOfSubject(item))
                return false;
        }
        return true;
    default:
        return false;
    }
}

// Returns the highest offset used plus one, not the number of items inserted. With idCmdFirst 100
// and no Move to Trash, the identifiers are 100, 101 and 103, and the result is 4, so the caller's
// next free identifier is 104.
HRESULT CItemContextMenu::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst,
                                           UINT idCmdLast, UINT flags) {
    if (!IsMenu(menu))
        return E_INVALIDARG;
    UINT position = indexMenu;
    UINT used = 0;
    // A separator goes in only between two groups that both have items.
    bool separatorDue = false;
    const auto add = [&](Verb verb) {
        const UINT id = idCmdFirst + verb;
        // The first test catches an addition that wrapped past the largest UINT, which the
        // comparison with idCmdLast alone would let through.
        if (id < idCmdFirst || id > idCmdLast || !Applies(verb))
            return;
        // A verb that does not apply returns before this point and leaves separatorDue set. So
        // when both middle commands are left out, Open and Properties still get exactly one
        // separator between them. The position test keeps a separator from becoming the first
        // thing inserted.
        if (separatorDue && position > indexMenu &&
            InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr))
            ++position;
        separatorDue = false;
        if (InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, id,
                        TranslateText(verbs[verb].text))) {
            ++position;
            used = verb + 1;
        }
    };
    add(Open);
    if (used > 0)
        SetMenuDefaultItem(menu, idCmdFirst + Open, FALSE);
    if (!(flags & CMF_DEFAULTONLY)) {
        separatorDue = true;
        add(CopyLocation);
        add(MoveToTrash);
        separatorDue = true;
        add(Properties);
    }
    // The count of identifiers taken, from the first to the highest one used.
    return static_cast<HRESULT>(used);
}

// lpVerb holds either a command offset or a pointer to a verb's name. The value 2 and the string
// "trash" both lead to MoveToTrash, and a null lpVerb reads as offset 0, which is Open.
HRESULT CItemContextMenu::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    if (!info || info->cbSize == 0)
        return E_INVALIDARG;
    UINT verb = VerbCount;
    const auto raw = reinterpret_cast<UINT_PTR>(info->lpVerb);
    // A value that fits in the low 16 bits is an offset and must not be dereferenced as a string.
    if ((raw >> 16) == 0) {
        verb = static_cast<UINT>(raw & 0xFFFF);
    } else {
        for (UINT index = 0; index < VerbCount; ++index)
            if (std::strcmp(info->lpVerb, verbs[index].verb) == 0)
                verb = index;
    }
    // A name found nowhere in the table leaves `verb` at VerbCount and is refused here. This must
    // come before the cast and the switch, whose default case would otherwise run Properties for
    // it.
    if (verb >= VerbCount || !Applies(static_cast<Verb>(verb)))
        return E_INVALIDARG;
    switch (verb) {
    case Open:
        return RunOpen();
    case CopyLocation:
        return RunCopyLocation();
    case MoveToTrash:
        return RunMoveToTrash();
    default:
        return RunProperties(info->hwnd ? info->hwnd : owner);
    }
}

// Success means that a program was started for each item, not that the item opened:
// OpenWithDefaultApplication does not wait for the outcome.
HRESULT CItemContextMenu::RunOpen() const {
    HRESULT result = S_OK;
    for (const MenuSubject& subject : subjects) {
        const std::optional<std::string> path = PathOfSubject(subject.Resolve());
        result = FirstFailure(result, path ? OpenWithDefaultApplication(*path) : E_FAIL);
    }
    return result;
}

// Collects every path before touching the clipboard, so that an item without one leaves the
// clipboard's contents as they were.
HRESULT CItemContextMenu::RunCopyLocation() const {
    std::vector<std::string> paths;
    for (const MenuSubject& subject : subjects) {
        std::optional<std::string> path = PathOfSubject(subject.Resolve());
        if (!path)
            return E_FAIL;
        paths.push_back(std::move(*path));
    }
    PutLocationsOnClipboard(paths);
    return S_OK;
}

// Nothing is rolled back: if the second of three items fails, the first stays in the trash, the
// third is still tried, and the second's failure is returned.
HRESULT CItemContextMenu::RunMoveToTrash() const {
    HRESULT result = S_OK;
    for (const MenuSubject& subject : subjects) {
        const ResolvedItem item = subject.Resolve();
        const std::optional<std::string> path = PathOfSubject(item);
        const ExpectedItem expected = ExpectedItemOf(item.record);
        // The `::` is needed because the enumerator MoveToTrash hides the free function of that
        // name inside this class.
        result = FirstFailure(result, path ? ::MoveToTrash(*path, &expected) : E_FAIL);
    }
    return result;
}

// A single item gets a detailed list of lines; several items get only their count and total size.
HRESULT CItemContextMenu::RunProperties(HWND dialogOwner) const {
    std::vector<PropertyLine> lines;
    std::u16string title = TranslateText(u"Properties");
    if (subjects.size() == 1) {
        const ResolvedItem item = subjects.front().Resolve();
        const std::u16string name =
            item.isDesktop ? TranslateText(u"Desktop") : NormalNameOf(item.record);
        title = TranslateFormat(u"%1 Properties", name);
        lines.push_back({TranslateText(u"Name:"), name});
        lines.push_back({TranslateText(u"Type:"), ItemTypeName(item)});
        std::optional<std::string> statusPath = PathOfSubject(item);
        if (item.record.kind == ItemKind::TrashEntry && !item.isDesktop) {
            const std::string directory(item.record.trashDirectory);
            const std::string fileName(item.record.trashFileName);
            const std::string original = OriginalPathOf(directory, fileName);
            lines.push_back({TranslateText(u"Original Location:"), DirectoryOf(original)});
            lines.push_back(
                {TranslateText(u"Deleted:"),
                 PropertyDeletionDateText(ReadTrashInfo(directory, fileName).deletionDate)});
            // Size, date and permissions are read from the file as it lies in the trash, since the
            // original location need not hold it any more.
            statusPath = JoinPath(directory, "files/" + fileName);
        } else if (statusPath) {
            // A place such as the Desktop shows its own path as its location, while a file or
            // folder shows the directory that contains it.
            const bool place = item.isDesktop || item.record.kind != ItemKind::Entry;
            lines.push_back({TranslateText(u"Location:"),
                             place ? WideFromFileName(*statusPath) : DirectoryOf(*statusPath)});
        }
        struct stat status;
        // If the status cannot be read, the dialog still opens, without the size, date and
        // permission lines.
        if (statusPath && StatusOf(*statusPath, &status)) {
            if (!S_ISDIR(status.st_mode))
                lines.push_back({TranslateText(u"Size:"),
                                 PropertySizeText(static_cast<std::uint64_t>(status.st_size))});
            lines.push_back({TranslateText(u"Modified:"), PropertyDateText(status.st_mtim.tv_sec)});
            lines.push_back({TranslateText(u"Permissions:"), PermissionText(status.st_mode)});
        }
    } else {
        // Folders and items whose status cannot be read add nothing to the total but still count
        // as items: a folder with files of 1000 and 500 bytes gives 3 items and 1500 bytes.
        std::uint64_t total = 0;
        for (const MenuSubject& subject : subjects) {
            const ResolvedItem item = subject.Resolve();
            std::optional<std::string> path = PathOfSubject(item);
            if (!item.isDesktop && item.record.kind == ItemKind::TrashEntry)
                path = JoinPath(item.record.trashDirectory,
                                "files/" + std::string(item.record.trashFileName));
            struct stat status;
            if (path && StatusOf(*path, &status) && !S_ISDIR(status.st_mode))
                total += static_cast<std::uint64_t>(status.st_size);
        }
        lines.push_back(
            {TranslateText(u"Items:"), WideFromFileName(std::to_string(subjects.size()))});
        lines.push_back({TranslateText(u"Total Size:"), PropertySizeText(total)});
    }
    ShowPropertiesDialog(dialogOwner, title, lines);
    return S_OK;
}

// `command` is an offset from the first identifier, not a menu identifier. nameLength counts
// characters including the terminator, so longer text is cut: "copylocation" with a nameLength of
// 5 is written as "copy".
HRESULT CItemContextMenu::GetCommandString(UINT_PTR command, UINT type, UINT*, LPSTR name,
                                           UINT nameLength) {
    if (command >= VerbCount)
        return E_INVALIDARG;
    // Answered before the buffer is checked, because a validation request writes no text and may
    // come without one.
    if (type == GCS_VALIDATEA || type == GCS_VALIDATEW)
        return Applies(static_cast<Verb>(command)) ? S_OK : S_FALSE;
    const char* text = nullptr;
    if (type == GCS_VERBA || type == GCS_VERBW)
        text = verbs[command].verb;
    else if (type == GCS_HELPTEXTA || type == GCS_HELPTEXTW)
        text = verbs[command].help;
    if (!text || !name || nameLength == 0)
        return E_INVALIDARG;
    const size_t length = std::min<size_t>(std::strlen(text), nameLength - 1);
    if (type == GCS_VERBW || type == GCS_HELPTEXTW) {
        auto* wide = reinterpret_cast<WCHAR*>(name);
        // Widening one character at a time is enough because the table's verbs and help texts are
        // plain ASCII.
        for (size_t at = 0; at < length; ++at)
            wide[at] = static_cast<WCHAR>(text[at]);
        wide[length] = u'\0';
    } else {
        std::memcpy(name, text, length);
        name[length] = '\0';
    }
    return S_OK;
}

HRESULT CItemContextMenu::HandleMenuMsg(UINT, WPARAM, LPARAM) {
    return S_OK;
}
