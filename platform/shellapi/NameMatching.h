#pragma once
// How names are matched in a folder (the project sets, pending names, a transfer's check against
// the rows a list shows, the tree's path walk): as the folder's file system compares them. Most
// Linux file systems tell "Notes.txt" and "notes.txt" apart and may hold both; only those that
// fold case themselves (vfat and msdos, exfat, and folders with the case-folding attribute of
// ext4 and f2fs) hold one of them, which either name opens.

#include "platform/win/BaseTypes.h"

enum class NameMatching {
    Exact,    // code unit for code unit
    FoldAToZ, // A to Z folded to a to z, every other character exactly
};

// The matching of the folder at `path`, read from statfs and the folder's attributes once per
// call; Exact for a path that names no folder (virtual folders, an empty or vanished path).
NameMatching FolderNameMatching(LPCWSTR path);
