#pragma once
// What the file system tells of one directory entry, in the form item records keep it
// (namespace/ItemIdFormat.h): the flag bits, the special file type and the captured status.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/shellapi/ShellTypes.h"

// The flags byte of a record. The file system sets Folder, Link, Hidden and BrokenLink; the
// drive bits come from the mount table, Status from the record's layout.
namespace ItemFlag {
inline constexpr BYTE Folder = 0x01;     // a directory, or a link to one
inline constexpr BYTE Link = 0x02;       // a symbolic link
inline constexpr BYTE Hidden = 0x04;     // a dot or backup ("~") name, or listed in ".hidden"
inline constexpr BYTE BrokenLink = 0x08; // a link whose target is missing (or loops)
inline constexpr BYTE Removable = 0x10;  // a drive on a removable device
inline constexpr BYTE ReadOnly = 0x20;   // a drive mounted read-only
inline constexpr BYTE RootDrive = 0x40;  // the file system root "/"
inline constexpr BYTE Status = 0x80;     // an entry carrying the captured status block
} // namespace ItemFlag

enum class SpecialFile : BYTE {
    None = 0,
    Fifo = 1,
    Socket = 2,
    CharacterDevice = 3,
    BlockDevice = 4,
};

// Bits of the captured status block.
namespace StatusBit {
inline constexpr BYTE ReadOnly = 0x01;     // the permission bits refuse the caller writing
inline constexpr BYTE HasSubfolder = 0x02; // a folder whose link count says it has one
inline constexpr BYTE NoSubfolder = 0x04;  // ... says it has none (neither: the count is silent)
} // namespace StatusBit

struct CapturedStatus {
    std::uint64_t size = 0;     // 0 for folders and special files
    std::int64_t lastWrite = 0; // FILETIME ticks
    BYTE bits = 0;
    std::uint64_t device = 0; // the entry's own, links not followed
    std::uint64_t inode = 0;
};

// What a directory entry is, from d_type where it says enough, else from fstatat. Links are
// followed to see whether they name a folder; nothing is ever opened. ItemFlag::Hidden comes
// from the name alone (IsHiddenByName); the folder's ".hidden" list is the caller's to apply.
struct EntryFacts {
    BYTE flags = 0;
    SpecialFile special = SpecialFile::None;
};

// A name that stands for one entry of its folder: not empty, not "." or "..", without "/" or
// NUL. Lists may come from outside (the clipboard, saved roots); a name like "../etc" would
// lead out of its folder, and one with a NUL would be cut where a path is passed on.
inline bool IsPlainEntryName(std::string_view name) {
    if (name.empty() ||
        (name[0] == '.' && (name.size() == 1 || (name.size() == 2 && name[1] == '.'))))
        return false;
    return !std::memchr(name.data(), '/', name.size()) &&
           !std::memchr(name.data(), '\0', name.size());
}
