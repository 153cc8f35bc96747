// SHGetFileInfoW: an item's display name, type name, icon index and attributes, from its
// absolute list (or a parsing name), with no folder bound and no file opened: the record says
// what the item is, type names and icons come from its name.

#include <cstring>
#include <unordered_map>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/HiddenNames.h"
#include "platform/shellapi/filesystem/Shares.h"
#include "platform/shellapi/formats/FileTypes.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/trash/Trash.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/WideText.h"

namespace {

// Type names of the items that have no MIME type of their own, in the user's language. Each
// text keeps one string per thread, as callers hold on to the name they get.
const std::u16string& PlatformTypeName(LPCWSTR english) {
    thread_local std::unordered_map<LPCWSTR, std::u16string> names;
    const LPCWSTR text = TranslateText(english);
    return names.try_emplace(text, text).first->second;
}

const char* SpecialMimeType(const ItemRecord& record) {
    if (record.Has(ItemFlag::BrokenLink))
        return "inode/symlink";
    switch (record.special) {
    case SpecialFile::Fifo:
        return "inode/fifo";
    case SpecialFile::Socket:
        return "inode/socket";
    case SpecialFile::CharacterDevice:
        return "inode/chardevice";
    case SpecialFile::BlockDevice:
        return "inode/blockdevice";
    case SpecialFile::None:
        break;
    }
    return nullptr;
}

const std::u16string& TypeNameOf(const ResolvedItem& item) {
    if (item.isDesktop)
        return PlatformTypeName(u"System Folder");
    const ItemRecord& record = item.record;
    switch (record.kind) {
    case ItemKind::Home:
        return FolderTypeName();
    case ItemKind::Computer:
    case ItemKind::Trash:
        return PlatformTypeName(u"System Folder");
    case ItemKind::Drive:
        return PlatformTypeName(record.Has(ItemFlag::Removable) ? u"Removable Drive" : u"Drive");
    case ItemKind::Entry:
    case ItemKind::TrashEntry:
        break;
    }
    if (const char* mimeType = SpecialMimeType(record))
        return MimeTypeName(mimeType);
    if (record.IsFolder())
        return FolderTypeName();
    return FileTypeName(record.name);
}

} // namespace

const std::u16string& ItemTypeName(const ResolvedItem& item) {
    return TypeNameOf(item);
}

namespace {

int IconOf(const ResolvedItem& item, bool open) {
    if (item.isDesktop)
        return SystemIconIndex("user-desktop");
    const ItemRecord& record = item.record;
    switch (record.kind) {
    case ItemKind::Home:
        return SystemIconIndex("user-home");
    case ItemKind::Computer:
        return SystemIconIndex("computer");
    case ItemKind::Trash:
        return SystemIconIndex(TrashHasItems() ? "user-trash-full" : "user-trash");
    case ItemKind::Drive:
        return SystemIconIndex(record.Has(ItemFlag::Removable) ? "drive-removable-media"
                                                               : "drive-harddisk");
    case ItemKind::Entry:
    case ItemKind::TrashEntry:
        break;
    }
    if (const char* mimeType = SpecialMimeType(record))
        return MimeTypeIconIndex(mimeType);
    if (record.IsFolder())
        return SystemIconIndex(open ? "folder-open" : "folder");
    return FileTypeIconIndex(record.name);
}

// A file whose type and icon both come from its name's type.
bool IsTypedByName(const ResolvedItem& item) {
    const ItemRecord& record = item.record;
    return !item.isDesktop &&
           (record.kind == ItemKind::Entry || record.kind == ItemKind::TrashEntry) &&
           !SpecialMimeType(record) && !record.IsFolder();
}

// Items whose display name is their file-name bytes, converted.
bool IsNamedByFileName(const ResolvedItem& item) {
    return !item.isDesktop &&
           (item.record.kind == ItemKind::Entry || item.record.kind == ItemKind::TrashEntry ||
            item.record.kind == ItemKind::Drive);
}

bool IsSharedItem(const ResolvedItem& item) {
    if (item.isDesktop || !item.record.IsFolder())
        return false;
    const std::optional<std::string> path = FileSystemPathOf(item.record, item.parent);
    return path && IsSharedFolder(*path);
}

DWORD_PTR Describe(const ResolvedItem& item, SHFILEINFOW* info, UINT flags) {
    if (info) {
        if (flags & SHGFI_DISPLAYNAME) {
            if (IsNamedByFileName(item))
                PutWideFromFileName(item.record.name, info->szDisplayName, MAX_PATH);
            else
                CopyWideText(item.isDesktop ? TranslateText(u"Desktop") : NormalNameOf(item.record),
                             info->szDisplayName, MAX_PATH);
        }
        const bool wantsIcon = (flags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) != 0;
        // A list row asks for both: the name's type is then looked up once.
        int index = -1;
        const bool both = (flags & SHGFI_TYPENAME) && wantsIcon && IsTypedByName(item);
        if (flags & SHGFI_TYPENAME)
            CopyWideText(both ? FileTypeNameAndIconIndex(item.record.name, &index)
                              : TypeNameOf(item),
                         info->szTypeName, sizeof info->szTypeName / sizeof(WCHAR));
        if (flags & SHGFI_ATTRIBUTES)
            info->dwAttributes = item.isDesktop
                                     ? DesktopAttributes(~SFGAOF{0})
                                     : AttributesOf(item.record, item.parent, ~SFGAOF{0});
        if (wantsIcon) {
            if (!both)
                index = IconOf(item, (flags & SHGFI_OPENICON) != 0);
            if ((flags & SHGFI_LINKOVERLAY) && !item.isDesktop && item.record.Has(ItemFlag::Link))
                index = SystemIconIndexWithLinkEmblem(index);
            // The share emblem travels as overlay 1 in the top byte, as the views expect.
            if ((flags & SHGFI_ICON) && (flags & SHGFI_OVERLAYINDEX) && IsSharedItem(item))
                index |= ShareOverlayNumber << 24;
            info->iIcon = index;
            if (flags & SHGFI_ICON)
                info->hIcon = nullptr; // no icon handles here: callers draw from the image list
        }
    }
    if (flags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(SystemImageList((flags & SHGFI_SMALLICON) != 0));
    return 1;
}

// The item named by a path's text alone, as SHGFI_USEFILEATTRIBUTES asks: nothing is looked up.
ResolvedItem ItemFromAttributes(const std::string& path, DWORD fileAttributes,
                                std::string* recordBytes) {
    ResolvedItem item;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    BYTE flags = 0;
    if (fileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        flags |= ItemFlag::Folder;
    if (IsHiddenByName(name))
        flags |= ItemFlag::Hidden;
    *recordBytes =
        MakeEntryRecord(name.empty() ? std::string("/") : name, flags, SpecialFile::None);
    ReadItemRecord(reinterpret_cast<const SHITEMID*>(recordBytes->data()), &item.record);
    item.parent.kind = ParentKind::Directory;
    item.parent.directory =
        slash == std::string::npos ? std::string(".") : trimmed.substr(0, slash ? slash : 1);
    return item;
}

} // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize,
                         UINT flags) {
    if (!path || (info && infoSize < sizeof(SHFILEINFOW)))
        return 0;
    if (flags & SHGFI_PIDL) {
        ResolvedItem item;
        // Only the attributes and the share overlay look at the item's path.
        const bool withPaths = (flags & (SHGFI_ATTRIBUTES | SHGFI_OVERLAYINDEX)) != 0;
        if (FAILED(
                ResolveAbsoluteList(reinterpret_cast<PCIDLIST_ABSOLUTE>(path), &item, withPaths)))
            return 0;
        return Describe(item, info, flags);
    }
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        std::string recordBytes;
        const ResolvedItem item =
            ItemFromAttributes(FileNameFromWide(path), fileAttributes, &recordBytes);
        return Describe(item, info, flags);
    }
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)))
        return 0;
    std::u16string name(path);
    PIDLIST_RELATIVE list = nullptr;
    HRESULT result =
        desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &list, nullptr);
    desktop->Release();
    if (FAILED(result))
        return 0;
    DWORD_PTR answer = 0;
    ResolvedItem item;
    if (SUCCEEDED(ResolveAbsoluteList(list, &item)))
        answer = Describe(item, info, flags);
    CoTaskMemFree(list);
    return answer;
}
