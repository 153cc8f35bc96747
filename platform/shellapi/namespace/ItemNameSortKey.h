#pragma once
// The name sort keys (formats/NameSortKey.h) of this namespace's items, and the folders whose
// order they stand for.

#include <string>

#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/formats/NameSortKey.h"

// Whether the folder orders its items as their name sort keys do: its CompareIDs is the one all
// of this namespace's folders share.
bool FolderOrdersByNameSortKeys(IShellFolder* folder);
// Whether the folder's EnumObjects hands its items out in its CompareIDs(0) order: true for a
// file-system folder (see IShellFolder::EnumObjects).
bool FolderEnumeratesInNameOrder(IShellFolder* folder);

// Appends the key of a list whose first record is an entry (a folder's child item). For two keyed
// lists of a folder above, CompareNameSortKeys of their keys, where it is not zero, is what
// CompareIDs answers; equal keys leave the order to CompareIDs (same rank, same name: the whole
// lists decide). False, with `key` as it was, for any other list.
bool AppendNameSortKey(PCUIDLIST_RELATIVE list, std::string* key);
