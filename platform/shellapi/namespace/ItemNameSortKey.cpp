#include "platform/shellapi/namespace/ItemNameSortKey.h"

#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/FileSystemFolder.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ShellFolderBase.h"

bool FolderOrdersByNameSortKeys(IShellFolder* folder) {
    // The shared CompareIDs is final: no folder of this namespace orders otherwise.
    return folder && dynamic_cast<CShellFolderBase*>(folder);
}

bool FolderEnumeratesInNameOrder(IShellFolder* folder) {
    return folder && dynamic_cast<CFileSystemFolder*>(folder);
}

// CompareIDs' order for two entries: the rank of CompareEntryFlags, then the names. The rank
// takes one byte, whose value orders as CompareEntryFlags does.
bool AppendNameSortKey(PCUIDLIST_RELATIVE list, std::string* key) {
    BYTE flags;
    std::string_view name;
    if (!list || !PeekEntry(&list->mkid, &flags, &name))
        return false;
    constexpr unsigned ranked = ItemFlag::RootDrive | ItemFlag::Folder;
    static_assert(ranked < 0x100);
    const size_t start = key->size();
    key->push_back(static_cast<char>(~static_cast<unsigned>(flags) & ranked));
    if (!AppendNaturalSortKey(name, key)) {
        key->resize(start);
        return false;
    }
    return true;
}
