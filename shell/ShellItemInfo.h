#pragma once
// The record attached to every tree item and list row, naming the shell item it shows, and the
// routine that names an item by its folder and relative list.

#include "platform/framework/String.h"
#include "platform/shellapi/ShellTypes.h"

struct ShellItemInfo {
    // The folder that contains the item, one counted reference; null for the Desktop itself.
    IShellFolder* parentFolder;
    // The item's absolute list, owned by the record.
    LPITEMIDLIST fullIdList;
    // The item's list relative to parentFolder, owned by the record.
    LPITEMIDLIST relativeIdList;
    // Extended controls only: the owner's value per item, never interpreted or freed here.
    DWORD_PTR userWord;
};

// The base controls allocate the first three words, the extended controls all four.
inline constexpr SIZE_T BaseShellItemInfoSize = offsetof(ShellItemInfo, userWord);
inline constexpr SIZE_T ExtendedShellItemInfoSize = sizeof(ShellItemInfo);

// A zero-filled record of the given size from global memory; null when memory is refused.
ShellItemInfo* AllocateShellItemInfo(SIZE_T size);
// Frees both lists, releases the folder and frees the record itself. A null record is ignored.
void FreeShellItemInfo(ShellItemInfo* record);

// The item's normal display name, or with `parsingName` its parsing name (for a file-system
// item, its full path); items without a parsing name fall back to the normal name.
CString ShellItemDisplayName(IShellFolder* folder, LPCITEMIDLIST relativeIdList, BOOL parsingName);
// The whole name the folder gives the item with these SHGDN flags; FALSE, and the name left
// empty, when the folder gives none. The name keeps its room, so a caller that names many items
// into one string allocates little. A null folder throws CInvalidArgException.
BOOL ShellItemNameOf(IShellFolder* folder, LPCITEMIDLIST relativeIdList, SHGDNF flags,
                     CString& name);
