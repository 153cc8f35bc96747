#pragma once
// Reading the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash) and the per-volume trash
// folders ($topdir/.Trash/$uid, $topdir/.Trash-$uid) of the drives other than the root. Each item
// is files/<name> with info/<name>.trashinfo, whose percent-encoded Path gives the original name.

#include <string>
#include <vector>

#include "platform/shellapi/filesystem/EntryFacts.h"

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

// What an item's .trashinfo file says: its Path decoded (absolute, or relative to the volume's
// top folder in a per-volume trash) and its DeletionDate as written ("2024-03-01T10:20:30").
struct TrashInfo {
    std::string originalPath;
    std::string deletionDate;
};
TrashInfo ParseTrashInfo(const std::string& text);
// Reads the info file of the item named `fileName` in the trash folder's files/.
TrashInfo ReadTrashInfo(const std::string& trashDirectory, const std::string& fileName);
// The top folder of the volume that a per-volume trash folder ($top/.Trash-$uid or
// $top/.Trash/$uid) serves; empty for the home trash.
std::string TrashVolumeTop(const std::string& trashDirectory);
// The item's original path, absolute; empty when its info file names none.
std::string OriginalPathOf(const std::string& trashDirectory, const std::string& fileName);

// The name of a trashed item inside the Trash folder, unique across trash folders and escaped
// as a URI's path: the escaped name in files/ for the home trash, and for another trash folder
// the escaped path of the item in its files/ (without the leading "/").
std::string TrashItemInFolderName(const std::string& trashDirectory, const std::string& fileName);
// The trash folder and name in files/ of such a name; false when it is malformed or names a
// folder that is no trash folder.
bool ParseTrashItemInFolderName(std::string_view name, std::string* trashDirectory,
                                std::string* fileName);
// The items of one trash folder.
std::vector<TrashedItem> ListTrashedItemsIn(const std::string& trashDirectory);
