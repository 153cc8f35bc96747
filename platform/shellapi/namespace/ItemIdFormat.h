#pragma once
// The records this namespace writes into item identifier lists, and the list helpers that the
// folders share. Every list is task-allocator memory; records may start at any byte (lists are
// packed), so every field is read and written with memcpy.
//
// Record layout (all lengths little-endian, no alignment):
//
//   offset  size  field
//   0       2     cb: the record's byte count, including these two bytes
//   2       1     format tag 0x71, which also carries the format version (1)
//   3       1     kind: ItemKind
//   4       1     flags: ItemFlag bits
//   5       1     special file type: SpecialFile (regular files and folders: None)
//   6       ...   payload, by kind:
//                   Home, Computer, Trash: nothing
//                   Entry:      with ItemFlag::Status, the captured status block (below);
//                               then the file name's raw bytes, up to the end of the record
//                   Drive:      u16 mount point length, mount point bytes, then the display
//                               name's bytes (UTF-8) up to the end
//                   TrashEntry: u16 trash folder length, trash folder bytes ("~/.local/share/Trash"
//                               or a volume's ".Trash-1000"), u16 length and bytes of the name
//                               in its files/ folder, then the original name's raw bytes
//
// Names are never terminated or converted: any name the kernel accepts is kept byte for byte.
//
// The captured status block, which a file-system enumeration writes into the entries it lists
// so that attributes, size and date need no further status call. Other lists (parsed names,
// trash, drives) carry none. Orders and equality ignore it: a record compares as if the flag and
// the block were absent. Folders and special files, whose size is reported as 0, keep none (25
// bytes); other entries 33:
//
//   offset  size  field
//   0       8     i64 last-write time in FILETIME ticks (100 ns since 1601; INT64_MIN before
//                 1601), links followed (a broken link: the link's own)
//   8       1     StatusBit bits
//   9       8     u64 device and
//   17      8     u64 inode of the entry itself (a link's own): what it was when listed, so that
//                 a command can tell that the name now stands for another file
//   25      8     u64 size, links followed likewise (only without Folder and special type)
//
// The folder, link, broken-link and device facts are the header's flags and special type.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/filesystem/EntryFacts.h"

enum class ItemKind : BYTE {
    Home = 1,
    Computer = 2,
    Trash = 3,
    Drive = 4,
    Entry = 5,
    TrashEntry = 6,
};

// The block's byte count in an entry with these header flags and special type.
inline constexpr size_t CapturedStatusSize(BYTE flags, BYTE special) {
    return (flags & ItemFlag::Folder) || special != 0 ? 25 : 33;
}

inline constexpr BYTE itemFormatTag = 0x71;
inline constexpr size_t itemHeaderSize = 6;

// The byte count of the captured status block that a record's header (at `bytes`) declares, 0
// for none: the block's one place, right after the header. Whether the record may carry one and
// whether it fits are ReadItemRecord's to check; its contents are ReadCapturedStatus's to read.
inline size_t DeclaredStatusSize(const BYTE* bytes) {
    return (bytes[4] & ItemFlag::Status) ? CapturedStatusSize(bytes[4], bytes[5]) : 0;
}

// A validated view of one record; the views point into the record's own bytes.
struct ItemRecord {
    ItemKind kind = ItemKind::Entry;
    BYTE flags = 0; // without ItemFlag::Status: see `status`
    SpecialFile special = SpecialFile::None;
    const BYTE* status = nullptr;    // the captured status block of an entry, or none
    std::string_view name;           // entry name, drive name or original name of a trash entry
    std::string_view mountPoint;     // drives
    std::string_view trashDirectory; // trash entries
    std::string_view trashFileName;  // trash entries
    const SHITEMID* raw = nullptr;
    USHORT size = 0;

    bool IsFolder() const { return (flags & ItemFlag::Folder) != 0; }
    bool Has(BYTE flag) const { return (flags & flag) != 0; }
};

// Reads the record at `record`; false when it is not a well-formed record of this namespace.
// Entry names and trashed items' names must be plain (IsPlainEntryName), mount points absolute
// paths without empty, "." or ".." components or NUL, and trash folders absolute (or "~/")
// without ".." or NUL; whether a drive's mount point is mounted is its binding's question.
bool ReadItemRecord(const SHITEMID* record, ItemRecord* out);
// The captured status of a record; false when it carries none.
bool ReadCapturedStatus(const ItemRecord& record, CapturedStatus* status);

// Record bytes (without a list terminator), for building lists.
std::string MakeVirtualRecord(ItemKind kind);
std::string MakeEntryRecord(std::string_view name, BYTE flags, SpecialFile special,
                            const CapturedStatus* status = nullptr);
std::string MakeDriveRecord(std::string_view mountPoint, std::string_view displayName, BYTE flags);
std::string MakeTrashEntryRecord(std::string_view trashDirectory, std::string_view trashFileName,
                                 std::string_view originalName, BYTE flags, SpecialFile special);

// The flags (without ItemFlag::Status) and name of a well-formed entry record, read from its
// header alone: exactly the records ReadItemRecord accepts as entries. Sorting a folder reads
// two records per comparison, n log n times.
[[gnu::always_inline]] inline bool PeekEntry(const SHITEMID* record, BYTE* flags,
                                             std::string_view* name) {
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    const unsigned size = static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
    if (size <= itemHeaderSize)
        return false;
    // Tag, kind, flags and special type in one word.
    const std::uint32_t head =
        static_cast<std::uint32_t>(bytes[2]) | static_cast<std::uint32_t>(bytes[3]) << 8 |
        static_cast<std::uint32_t>(bytes[4]) << 16 | static_cast<std::uint32_t>(bytes[5]) << 24;
    constexpr std::uint32_t entryTag = itemFormatTag | static_cast<std::uint32_t>(ItemKind::Entry)
                                                           << 8;
    constexpr std::uint32_t firstBadSpecial =
        (static_cast<std::uint32_t>(SpecialFile::BlockDevice) + 1) << 24;
    if ((head & 0xFFFF) != entryTag || head >= firstBadSpecial)
        return false;
    const BYTE header = static_cast<BYTE>(head >> 16);
    const size_t start = itemHeaderSize + DeclaredStatusSize(bytes);
    if (size <= start)
        return false;
    const std::string_view entryName(reinterpret_cast<const char*>(bytes + start), size - start);
    if (!IsPlainEntryName(entryName))
        return false;
    *flags = static_cast<BYTE>(header & ~ItemFlag::Status);
    *name = entryName;
    return true;
}

// The order of two entries before their names decide: a root drive first (no listed entry is
// one), then folders. Zero when the names must decide.
inline int CompareEntryFlags(BYTE first, BYTE second) {
    // The lower key comes first; the root bit outranks the folder bit.
    constexpr unsigned ranked = ItemFlag::RootDrive | ItemFlag::Folder;
    const unsigned a = ~static_cast<unsigned>(first) & ranked;
    const unsigned b = ~static_cast<unsigned>(second) & ranked;
    return a == b ? 0 : (a < b ? -1 : 1);
}

// List helpers. Null lists count as empty.
// Inline: every comparison of a sort walks records with these.
inline USHORT RecordSize(const void* record) {
    USHORT size = 0;
    if (record)
        std::memcpy(&size, record, sizeof size);
    return size;
}
inline const SHITEMID* NextRecord(const SHITEMID* record) {
    return reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(record) +
                                             RecordSize(record));
}
inline bool IsEmptyList(const ITEMIDLIST* list) {
    return !list || RecordSize(list) == 0;
}
int CountRecords(const ITEMIDLIST* list);
size_t ListByteSize(const ITEMIDLIST* list); // with the terminator
const SHITEMID* LastRecord(const ITEMIDLIST* list);

// A new list from the task allocator holding the given records and a terminator; null when the
// allocator refuses (or a record would not fit its 16-bit count).
ITEMIDLIST* MakeIdList(const std::string& records);
// A one-entry list written straight into task memory (the enumerator's hot path); null when
// the allocator refuses.
ITEMIDLIST* MakeEntryList(std::string_view name, BYTE flags, SpecialFile special,
                          const CapturedStatus* status = nullptr);
// Appends one record's bytes (checks the 16-bit limit); false when the record is too big.
bool AppendRecord(std::string* records, const std::string& record);
