/*
 * Builds and reads the binary records of item identifier lists. The Make functions lay down a
 * six-byte header, append the payload and fill in the byte count last, giving an empty string when
 * a record outgrows its 16-bit count. ReadItemRecord goes the other way: it checks a record
 * completely before handing out views into its bytes, so the list must outlive the result. The
 * list helpers walk from record to record by those counts until a zero count, which means each
 * list must end with a two-byte terminator.
 */
#include "platform/shellapi/namespace/ItemIdFormat.h"

#include <cstddef>
#include <cstring>

#include "platform/shellapi/ShellApi.h"

namespace {

USHORT ReadU16(const BYTE* at) {
    USHORT value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Sizes above 65,535 lose their high bits here (65,536 would be written as 0), so callers must
// refuse such pieces themselves.
void AppendU16(std::string* out, size_t value) {
    const USHORT narrow = static_cast<USHORT>(value);
    out->append(reinterpret_cast<const char*>(&narrow), sizeof narrow);
}

// The first two bytes stay zero until Finish writes the count; a record that skipped it would read
// as a list terminator.
std::string Header(ItemKind kind, BYTE flags, SpecialFile special) {
    std::string record(itemHeaderSize, '\0');
    record[2] = static_cast<char>(itemFormatTag);
    record[3] = static_cast<char>(kind);
    record[4] = static_cast<char>(flags);
    record[5] = static_cast<char>(special);
    return record;
}

// Writes the final count into the first two bytes; a record past 65,535 bytes cannot exist.
std::string Finish(std::string record) {
    if (record.size() > 0xFFFF)
        return {};
    const USHORT size = static_cast<USHORT>(record.size());
    std::memcpy(record.data(), &size, sizeof size);
    return record;
}

// Reads a u16-counted piece at `at`; false when it runs past `end`.
bool ReadCounted(const BYTE*& at, const BYTE* end, std::string_view* out) {
    // Comparing the remaining distance avoids forming a pointer beyond the record. After a false
    // return `at` may already have moved past the count, so the caller must give up on the record.
    if (end - at < 2)
        return false;
    const USHORT length = ReadU16(at);
    at += 2;
    if (end - at < length)
        return false;
    *out = std::string_view(reinterpret_cast<const char*>(at), length);
    at += length;
    return true;
}

// An absolute path without NUL and without ".." components; `plain` also refuses empty and "."
// components (mount points are written so; trash folders come from settings as typed).
bool IsAbsolutePathInPlace(std::string_view path, bool plain) {
    if (path.empty() || path.front() != '/' || std::memchr(path.data(), '\0', path.size()))
        return false;
    if (path.size() == 1)
        return true;
    // A trailing slash yields one last empty component: "/mnt/" is checked as "mnt" and then "",
    // so it fails when `plain` is set and passes otherwise. A lone "/" has been accepted above.
    for (size_t at = 1;;) {
        const size_t slash = path.find('/', at);
        const std::string_view component =
            path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        if (component == ".." || (plain && (component.empty() || component == ".")))
            return false;
        if (slash == std::string_view::npos)
            return true;
        at = slash + 1;
    }
}

// Writes the block of `size` bytes (CapturedStatusSize).
void WriteStatusBlock(BYTE* at, size_t size, const CapturedStatus& status) {
    std::memcpy(at, &status.lastWrite, 8);
    at[8] = status.bits;
    std::memcpy(at + 9, &status.device, 8);
    std::memcpy(at + 17, &status.inode, 8);
    // A 25-byte block ends after the inode; only the 33-byte form has room for the file size.
    if (size > 25)
        std::memcpy(at + 25, &status.size, 8);
}

} // namespace

// Nothing is written to `out` unless the whole record passes. The count is taken as given, so the
// caller must make sure that many bytes are really there.
bool ReadItemRecord(const SHITEMID* record, ItemRecord* out) {
    if (!record)
        return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    const USHORT size = ReadU16(bytes);
    // The size test comes first because the header bytes may only be read once the count covers
    // them. It also turns away a list terminator, whose count is 0.
    if (size < itemHeaderSize || bytes[2] != itemFormatTag ||
        bytes[5] > static_cast<BYTE>(SpecialFile::BlockDevice))
        return false;
    const auto kind = static_cast<ItemKind>(bytes[3]);
    const BYTE* at = bytes + itemHeaderSize;
    const BYTE* end = bytes + size;
    // Captures `at` by reference, so it yields whatever is left after the status block or counted
    // pieces have been consumed.
    const auto rest = [&] {
        return std::string_view(reinterpret_cast<const char*>(at), static_cast<size_t>(end - at));
    };
    // Read into locals and store once: this runs for every record of every list handled.
    std::string_view name, mountPoint, trashDirectory, trashFileName;
    const BYTE* status = nullptr;
    // Only enumerated entries carry a status block.
    if ((bytes[4] & ItemFlag::Status) && kind != ItemKind::Entry)
        return false;
    switch (kind) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Trash:
        if (at != end)
            return false;
        break;
    case ItemKind::Entry:
        // In a 44-byte record of a regular file with a status block, 6 header bytes and 33 block
        // bytes leave 5 for the name.
        if (const size_t block = DeclaredStatusSize(bytes)) {
            if (end - at < static_cast<std::ptrdiff_t>(block))
                return false;
            status = at;
            at += block;
        }
        name = rest();
        if (!IsPlainEntryName(name))
            return false;
        break;
    case ItemKind::Drive:
        if (!ReadCounted(at, end, &mountPoint) || !IsAbsolutePathInPlace(mountPoint, true))
            return false;
        name = rest();
        if (std::memchr(name.data(), '\0', name.size()))
            return false;
        break;
    case ItemKind::TrashEntry:
        if (!ReadCounted(at, end, &trashDirectory) || !ReadCounted(at, end, &trashFileName) ||
            !IsPlainEntryName(trashFileName))
            return false;
        // For "~/.local/share/Trash" the check runs on "/.local/share/Trash", but the view stored
        // in the result keeps the tilde.
        if (!IsAbsolutePathInPlace(trashDirectory.substr(0, 2) == "~/" ? trashDirectory.substr(1)
                                                                       : trashDirectory,
                                   false))
            return false;
        name = rest();
        // The original name is only a label here, so just NUL and slash are refused; the name in
        // the files/ folder had to pass the stricter entry check.
        if (std::memchr(name.data(), '\0', name.size()) || name.find('/') != name.npos)
            return false;
        break;
    default:
        return false;
    }
    out->kind = kind;
    // The status flag is dropped because the pointer below already tells whether a block exists;
    // it points into the record, like the name views.
    out->flags = static_cast<BYTE>(bytes[4] & ~ItemFlag::Status);
    out->special = static_cast<SpecialFile>(bytes[5]);
    out->status = status;
    out->name = name;
    out->mountPoint = mountPoint;
    out->trashDirectory = trashDirectory;
    out->trashFileName = trashFileName;
    out->raw = record;
    out->size = size;
    return true;
}

bool ReadCapturedStatus(const ItemRecord& record, CapturedStatus* status) {
    if (!record.status)
        return false;
    std::memcpy(&status->lastWrite, record.status, 8);
    status->bits = record.status[8];
    std::memcpy(&status->device, record.status + 9, 8);
    std::memcpy(&status->inode, record.status + 17, 8);
    status->size = 0;
    // Folders and special files keep no size, so theirs stays at the 0 set above. The stripped
    // status flag does not matter, since the block size depends only on the folder flag and the
    // special type.
    if (CapturedStatusSize(record.flags, static_cast<BYTE>(record.special)) > 25)
        std::memcpy(&status->size, record.status + 25, 8);
    return true;
}

std::string MakeVirtualRecord(ItemKind kind) {
    return Finish(Header(kind, ItemFlag::Folder, {}));
}

std::string MakeEntryRecord(std::string_view name, BYTE flags, SpecialFile special,
                            const CapturedStatus* status) {
    // Whether the flag is set follows from `status` alone, whatever the caller passed; a flag
    // without a block would make the reader take name bytes for status.
    flags = static_cast<BYTE>(flags & ~ItemFlag::Status);
    std::string record =
        Header(ItemKind::Entry, status ? flags | ItemFlag::Status : flags, special);
    if (status) {
        const size_t size = CapturedStatusSize(flags, static_cast<BYTE>(special));
        // Sized for the larger form, 33 bytes; folders and special files fill and append only the
        // first 25.
        char block[CapturedStatusSize(0, 0)];
        WriteStatusBlock(reinterpret_cast<BYTE*>(block), size, *status);
        record.append(block, size);
    }
    record.append(name);
    return Finish(std::move(record));
}

std::string MakeDriveRecord(std::string_view mountPoint, std::string_view displayName, BYTE flags) {
    std::string record = Header(ItemKind::Drive, flags | ItemFlag::Folder, SpecialFile::None);
    AppendU16(&record, mountPoint.size());
    record.append(mountPoint);
    record.append(displayName);
    // AppendU16 has cut the count of such a mount point short, so the record is dropped.
    if (mountPoint.size() > 0xFFFF)
        return {};
    return Finish(std::move(record));
}

// The flags are stored as given, so they must not include ItemFlag::Status: ReadItemRecord rejects
// it on this kind.
std::string MakeTrashEntryRecord(std::string_view trashDirectory, std::string_view trashFileName,
                                 std::string_view originalName, BYTE flags, SpecialFile special) {
    if (trashDirectory.size() > 0xFFFF || trashFileName.size() > 0xFFFF)
        return {};
    std::string record = Header(ItemKind::TrashEntry, flags, special);
    AppendU16(&record, trashDirectory.size());
    record.append(trashDirectory);
    AppendU16(&record, trashFileName.size());
    record.append(trashFileName);
    record.append(originalName);
    return Finish(std::move(record));
}

int CountRecords(const ITEMIDLIST* list) {
    int count = 0;
    if (!list)
        return 0;
    for (const SHITEMID* at = &list->mkid; RecordSize(at) != 0; at = NextRecord(at))
        ++count;
    return count;
}

size_t ListByteSize(const ITEMIDLIST* list) {
    if (!list)
        return 0;
    // Starts at 2 for the terminator: a list with one 44-byte record gives 46 and an empty list 2,
    // whereas a null list gives 0.
    size_t size = 2;
    for (const SHITEMID* at = &list->mkid; RecordSize(at) != 0; at = NextRecord(at))
        size += RecordSize(at);
    return size;
}

// Returns null for a null or empty list, which ReadItemRecord accepts as input and answers with
// false.
const SHITEMID* LastRecord(const ITEMIDLIST* list) {
    if (IsEmptyList(list))
        return nullptr;
    const SHITEMID* last = &list->mkid;
    for (const SHITEMID* at = NextRecord(last); RecordSize(at) != 0; at = NextRecord(at))
        last = at;
    return last;
}

// The two zero bytes after the records are the terminator, so an empty string yields a valid empty
// list. The caller owns the memory and releases it with CoTaskMemFree.
ITEMIDLIST* MakeIdList(const std::string& records) {
    void* memory = CoTaskMemAlloc(records.size() + 2);
    if (!memory)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(memory);
    if (!records.empty())
        std::memcpy(bytes, records.data(), records.size());
    bytes[records.size()] = 0;
    bytes[records.size() + 1] = 0;
    return static_cast<ITEMIDLIST*>(memory);
}

// Produces the same bytes as MakeEntryRecord followed by MakeIdList, but in a single allocation,
// so a change to the entry layout must be made in both places. An empty name or a record over
// 65,535 bytes gives null, as does a failed allocation.
ITEMIDLIST* MakeEntryList(std::string_view name, BYTE flags, SpecialFile special,
                          const CapturedStatus* status) {
    const size_t block = status ? CapturedStatusSize(flags, static_cast<BYTE>(special)) : 0;
    const size_t size = itemHeaderSize + block + name.size();
    if (name.empty() || size > 0xFFFF)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(size + 2));
    if (!bytes)
        return nullptr;
    const USHORT count = static_cast<USHORT>(size);
    std::memcpy(bytes, &count, sizeof count);
    bytes[2] = itemFormatTag;
    bytes[3] = static_cast<BYTE>(ItemKind::Entry);
    flags = static_cast<BYTE>(flags & ~ItemFlag::Status);
    bytes[4] = status ? flags | ItemFlag::Status : flags;
    bytes[5] = static_cast<BYTE>(special);
    if (status)
        WriteStatusBlock(bytes + itemHeaderSize, block, *status);
    std::memcpy(bytes + itemHeaderSize + block, name.data(), name.size());
    bytes[size] = 0;
    bytes[size + 1] = 0;
    return reinterpret_cast<ITEMIDLIST*>(bytes);
}

bool AppendRecord(std::string* records, const std::string& record) {
    // The builders return an empty string for an oversized record, and this length test is what
    // catches it; the list is then left unchanged.
    if (record.size() < itemHeaderSize)
        return false;
    records->append(record);
    return true;
}
