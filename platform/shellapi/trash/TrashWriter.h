#pragma once
// Moving items into the freedesktop trash, written here rather than taken from Qt (whose
// QFile::moveToTrash writes unescaped paths and can make its folders in the current directory).
//
// An item on the volume of the home trash ($XDG_DATA_HOME/Trash) goes there, with its absolute
// path in the info file. An item on another volume goes to $topdir/.Trash/$uid, where
// $topdir/.Trash is a real folder (no link) with the sticky bit, else to $topdir/.Trash-$uid, with
// its path relative to $topdir; the root volume has no trash of its own (the Trash folder reads
// none), so its items can go only to a home trash on it. The volumes are those of the mount table
// the namespace reads. The .trashinfo file is made first (O_EXCL, under a free name: "name",
// "name.2", ...), then the item moves with one rename that replaces nothing. When no trash can be
// used, the info file cannot be written or the rename fails, nothing is moved, deleted or left
// behind.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/BaseTypes.h"

// What the item must still be when it moves: its kind (S_IFMT, links not followed) and, where its
// listing captured them, its device and inode. Between the listing and the command the name may
// have come to stand for another file, which the user never saw.
struct ExpectedItem {
    mode_t kind = 0;
    bool identified = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// `path` is an absolute path; S_OK once the item is in the trash. With `expected`, the item is
// moved only while the name in its folder (held open from the first look to the rename) still
// stands for it; otherwise nothing is touched and the result is
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): the item is no longer there.
HRESULT MoveToTrash(const std::string& path, const ExpectedItem* expected = nullptr);

// The path as a .trashinfo file's Path value: every byte but letters, digits, "-._~" and "/"
// percent-encoded.
std::string EncodeTrashInfoPath(std::string_view path);
