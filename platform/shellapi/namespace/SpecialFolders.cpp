// SHGetSpecialFolderLocation and SHGetPathFromIDListW: the namespace's fixed places, and the way
// back from a list to a path.

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/namespace/ItemProperties.h"

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* list) {
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    std::string records;
    switch (csidl) {
    case CSIDL_DESKTOP:
        break;
    case CSIDL_DRIVES:
        records = ComputerRecord();
        break;
    case CSIDL_BITBUCKET:
        records = TrashRecord();
        break;
    case CSIDL_PROFILE:
    case CSIDL_PERSONAL:
        records = HomeRecord();
        break;
    case CSIDL_DESKTOPDIRECTORY: {
        // The desktop directory as a file-system path below the computer item.
        IShellFolder* desktop = nullptr;
        HRESULT result = SHGetDesktopFolder(&desktop);
        if (FAILED(result))
            return result;
        std::u16string path = WideFromFileName(DesktopDirectory());
        result = desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, list, nullptr);
        desktop->Release();
        return result;
    }
    default:
        return E_INVALIDARG;
    }
    *list = MakeIdList(records);
    return *list ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, std::u16string* path) {
    if (!path)
        return FALSE;
    path->clear();
    // Kept per thread: its directory's room serves the next call, and a list row asks for
    // paths again and again.
    thread_local ResolvedItem item;
    if (FAILED(ResolveAbsoluteList(list, &item)))
        return FALSE;
    if (item.isDesktop) {
        AppendWideFromFileName(path, item.parent.directory);
        return TRUE;
    }
    const ItemRecord& record = item.record;
    if (record.kind == ItemKind::Entry &&
        (item.parent.kind == ParentKind::Directory || item.parent.kind == ParentKind::Desktop)) {
        // FileSystemPathOf's join, written straight into the wide text.
        const std::string& directory = item.parent.directory;
        path->reserve(directory.size() + record.name.size() + 1);
        AppendWideFromFileName(path, directory);
        if (directory.empty() || directory.back() != '/')
            *path += u'/';
        AppendWideFromFileName(path, record.name);
        return TRUE;
    }
    const std::optional<std::string> found = FileSystemPathOf(record, item.parent);
    if (!found)
        return FALSE;
    AppendWideFromFileName(path, *found);
    return TRUE;
}
