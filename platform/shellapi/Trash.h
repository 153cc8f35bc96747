#pragma once
// Reading the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash) and the per-volume trash
// folders ($topdir/.Trash/$uid, $topdir/.Trash-$uid) of the drives other than the root. Each item
// is files/<name> with info/<name>.trashinfo, whose percent-encoded Path gives the original name.

#include <string>
#include <vector>

#include "platform/shellapi/ItemIdFormat.h"

struct TrashedItem {
    std::string trashDirectory; // the folder holding files/ and info/
    std::string fileName;       // the name inside files/
    std::string originalName;   // the last component of the original path
    BYTE flags = 0;             // ItemFlag::Folder, Link, Hidden (by the original name)
    SpecialFile special = SpecialFile::None;
};

std::string HomeTrashDirectory();
// The trash folders that exist, the home trash first.
std::vector<std::string> TrashDirectories();
std::vector<TrashedItem> ListTrashedItems();
// Whether any trash folder holds an item, without reading the info files.
bool TrashHasItems();
// The original name of an item from its .trashinfo text; empty when it names none.
std::string OriginalNameFromTrashInfo(const std::string& text);
