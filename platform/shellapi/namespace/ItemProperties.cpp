/*
 * Takes item lists apart and answers for their items: names, file-system paths, attribute bits and
 * sort order. ResolveAbsoluteList walks a list record by record, carrying along the kind of the
 * holding folder and, on request, its directory; the record and parent it ends with feed the name,
 * path and attribute functions. AttributesOf answers from the record where it can and asks an
 * AttributeQueryScope for facts that several items may share. CompareItemLists orders lists
 * through CompareRecords, which takes raw records. A resolved record holds views into its list, so
 * the list must outlive it unchanged.
 */
#include "platform/shellapi/namespace/ItemProperties.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shellapi/filesystem/CallerPermissions.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/filesystem/Shares.h"
#include "platform/shellapi/filesystem/UserDirectories.h"
#include "platform/shellapi/formats/NaturalOrder.h"
#include "platform/shellapi/namespace/Enumerator.h"
#include "platform/shellapi/namespace/ParentKindCache.h"
#include "platform/shellapi/trash/Trash.h"
#include "platform/win/LanguageTables.h"

namespace {

constexpr SFGAOF folderAncestry = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;

// Home, Computer and Trash get a place of their own before everything else. The other kinds share
// rank 3, so flags and names order them among themselves.
int Rank(const ItemRecord& record) {
    switch (record.kind) {
    case ItemKind::Home:
        return 0;
    case ItemKind::Computer:
        return 1;
    case ItemKind::Trash:
        return 2;
    default:
        return 3;
    }
}

// memcmp and compare promise no more than the sign of their result; this brings it to the -1, 0 or
// 1 that the callers' other branches return.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Two valid records that the order ties: what else they hold decides, field by field. The
// captured status block is no part of an item's identity: a listed entry and a parsed one of the
// same file are equal.
int CompareIdentity(const ItemRecord& a, const ItemRecord& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.flags != b.flags)
        return a.flags < b.flags ? -1 : 1;
    if (a.special != b.special)
        return a.special < b.special ? -1 : 1;
    // Names are compared by their bytes here, so two that the natural order ties but that differ
    // in spelling still get a fixed order.
    for (const auto field : {&ItemRecord::name, &ItemRecord::mountPoint,
                             &ItemRecord::trashDirectory, &ItemRecord::trashFileName}) {
        if (const int bytes = (a.*field).compare(b.*field))
            return Sign(bytes);
    }
    return 0;
}

// Records that are not this namespace's: their bytes, the shorter first where one is the
// other's start.
int CompareForeignRecords(const SHITEMID* first, const SHITEMID* second) {
    const USHORT firstSize = RecordSize(first);
    const USHORT secondSize = RecordSize(second);
    const USHORT common = firstSize < secondSize ? firstSize : secondSize;
    // With a common size of zero there is nothing to compare and the sizes decide: size 0 against
    // size 12 gives -1.
    if (const int bytes = common ? std::memcmp(first, second, common) : 0)
        return Sign(bytes);
    return firstSize == secondSize ? 0 : (firstSize < secondSize ? -1 : 1);
}

// The bits that need a look at the disk, for a folder at `path`.
SFGAOF FolderDiskAttributes(const std::string& path, SFGAOF requested, AttributeQueryScope& query) {
    SFGAOF bits = 0;
    if ((requested & SFGAO_HASSUBFOLDER) && DirectoryHasSubfolder(path))
        bits |= SFGAO_HASSUBFOLDER;
    if ((requested & SFGAO_SHARE) && query.IsShared(path))
        bits |= SFGAO_SHARE;
    return bits;
}

SFGAOF EntryAttributes(const ItemRecord& record, const ItemParent& parent, SFGAOF requested,
                       AttributeQueryScope& query) {
    // Bits may be set here that nobody requested, as they cost nothing; AttributesOf masks them
    // off at the end.
    SFGAOF bits = SFGAO_FILESYSTEM;
    const bool folder = record.IsFolder();
    if (folder)
        bits |= folderAncestry;
    if (record.Has(ItemFlag::Link))
        bits |= SFGAO_LINK;
    if (record.Has(ItemFlag::Hidden))
        bits |= SFGAO_GHOSTED;
    // Subfolders and shares are looked up for folders alone, so asking for them on a plain file
    // costs no path and no system call.
    const bool wantsSubfolder = folder && (requested & SFGAO_HASSUBFOLDER);
    const bool wantsReadOnly = (requested & SFGAO_READONLY) != 0;
    const bool wantsShare = folder && (requested & SFGAO_SHARE);
    // A request such as SFGAO_FOLDER with SFGAO_LINK ends here, answered by the record's flags
    // alone.
    if (!wantsSubfolder && !wantsReadOnly && !wantsShare && !(requested & SFGAO_CANRENAME))
        return bits;
    // Entries have a path only below a directory or the Desktop (FileSystemPathOf).
    if (parent.kind != ParentKind::Directory && parent.kind != ParentKind::Desktop)
        return bits;
    // The path is built only for what needs it.
    std::optional<std::string> path;
    // Builds the path on the first call and returns the same string afterwards, so the subfolder
    // scan, the status call and the share lookup pay for it once between them.
    const auto pathOf = [&]() -> const std::string& {
        if (!path)
            path = JoinPath(parent.directory, record.name);
        return *path;
    };
    CapturedStatus captured;
    if ((wantsSubfolder || wantsReadOnly) && ReadCapturedStatus(record, &captured)) {
        // As of the listing, without a system call; a scan only where the link count was silent.
        if (wantsReadOnly && (captured.bits & StatusBit::ReadOnly))
            bits |= SFGAO_READONLY;
        if (wantsSubfolder) {
            // The captured bits have three states: has a subfolder, has none, or neither bit set.
            // Only the last one leads to a scan of the directory.
            if (captured.bits & StatusBit::HasSubfolder)
                bits |= SFGAO_HASSUBFOLDER;
            else if (!(captured.bits & StatusBit::NoSubfolder) && ScanForSubfolder(pathOf()))
                bits |= SFGAO_HASSUBFOLDER;
        }
    } else if (wantsSubfolder || wantsReadOnly) {
        // An open parent spares the kernel the walk down the whole path; the path ends with the
        // entry's name.
        const std::string& full = pathOf();
        const int parentFd = query.DirectoryFd(parent.directory);
        struct stat status;
        // The name is passed as the tail of the full path because record.name is a view with no
        // promised terminator. For "/home/u/a.txt" (13 characters) and "a.txt" (5) the pointer
        // starts at offset 8. The zero flag makes fstatat follow a symbolic link, so the answer is
        // about its target.
        const bool known =
            parentFd >= 0 ? ::fstatat(parentFd, full.c_str() + (full.size() - record.name.size()),
                                      &status, 0) == 0
                          : StatPath(full, &status);
        // Where the status call fails, neither bit is set, and `status` must not be read as
        // nothing filled it.
        if (known) {
            if (wantsSubfolder && DirectoryHasSubfolder(full, status))
                bits |= SFGAO_HASSUBFOLDER;
            if (wantsReadOnly &&
                !ModeGrantsCallerWrite(status.st_uid, status.st_gid, status.st_mode))
                bits |= SFGAO_READONLY;
        }
    }
    if (wantsShare && query.IsShared(pathOf()))
        bits |= SFGAO_SHARE;
    // Renaming changes the directory and not the item, so the parent's writability decides: a
    // read-only file in a writable directory still gets this bit.
    if ((requested & SFGAO_CANRENAME) && query.DirectoryWritable(parent.directory))
        bits |= SFGAO_CANRENAME;
    return bits;
}

} // namespace

// The folder's facts come first if they carry share definitions. Otherwise the scope's own copy is
// fetched on first need and kept for its lifetime, also across calls of UseFacts.
bool AttributeQueryScope::IsShared(const std::string& path) {
    if (facts && facts->shares)
        return facts->shares->count(path) != 0;
    if (!shares)
        shares = CurrentSharedFolders();
    return shares->count(path) != 0;
}

// The facts are kept by pointer and not copied, so they must stay alive until the scope is given
// others or is gone. Whether they are new is judged by address.
void AttributeQueryScope::UseFacts(const DirectoryFacts* known) {
    // A directory held for other facts is no descriptor of these.
    if (known != facts)
        heldDirectory.reset();
    facts = known;
}

// Gives -1 when there are no facts, when they are for another directory, or when the enumeration's
// stream is already gone; EntryAttributes then asks by full path. The shared pointer taken here
// keeps the stream, and with it the returned descriptor, alive after the enumeration lets go. The
// descriptor belongs to the stream, so a caller must not close it.
int AttributeQueryScope::DirectoryFd(const std::string& directory) {
    if (!facts || facts->directory != directory)
        return -1;
    if (!heldDirectory)
        heldDirectory = facts->open.lock();
    return heldDirectory ? heldDirectory->Fd() : -1;
}

bool AttributeQueryScope::DirectoryWritable(const std::string& directory) {
    if (facts && facts->directory == directory)
        return facts->writable;
    // Remembers one directory, the last one asked about; another replaces it. writableKnown is
    // needed because writableDirectory starts out empty and would otherwise match an empty
    // directory before anything was looked up.
    if (!writableKnown || directory != writableDirectory) {
        writableDirectory = directory;
        writable = PathAccessible(directory, W_OK);
        writableKnown = true;
    }
    return writable;
}

std::string HomeRecord() {
    return MakeVirtualRecord(ItemKind::Home);
}
std::string ComputerRecord() {
    return MakeVirtualRecord(ItemKind::Computer);
}
// The returned record points into this subject's `record` bytes, so the subject must outlive the
// result. For the Desktop no record is read and the item keeps its default one.
ResolvedItem MenuSubject::Resolve() const {
    ResolvedItem item;
    item.isDesktop = isDesktop;
    item.parent = parent;
    if (!isDesktop)
        ReadItemRecord(reinterpret_cast<const SHITEMID*>(record.data()), &item.record);
    return item;
}

std::string TrashRecord() {
    return MakeVirtualRecord(ItemKind::Trash);
}

// The flags are fixed when the record is made: AttributesOf later reports removable and read-only
// from them without asking the drive again, and CompareRecords puts a root drive first by them.
std::string MakeDriveRecordFor(const Drive& drive) {
    BYTE flags = 0;
    if (drive.removable)
        flags |= ItemFlag::Removable;
    if (drive.readOnly)
        flags |= ItemFlag::ReadOnly;
    if (drive.root)
        flags |= ItemFlag::RootDrive;
    return MakeDriveRecord(drive.mountPoint, drive.displayName, flags);
}

std::u16string WideFromName(std::string_view bytes) {
    return WideFromFileName(bytes);
}

namespace {

// JoinPath in place: the directory grows level by level in one buffer, which a caller's item
// kept across calls brings along.
void AppendPathLevel(std::string& directory, std::string_view name) {
    // Adds the slash only where it is missing: "/" and "usr" give "/usr", then "lib" gives
    // "/usr/lib".
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    directory.append(name);
}

// Empties an item but keeps its directory's room.
void ResetResolvedItem(ResolvedItem* item) {
    item->isDesktop = false;
    item->record = ItemRecord{};
    item->parent.kind = ParentKind::Desktop;
    item->parent.directory.clear();
}

} // namespace

// On success the item holds the last record and the folder kind that the records before it lead
// to. A null list leaves the item untouched; later failures reset it, so no half-walked parent is
// left behind.
HRESULT ResolveAbsoluteList(PCIDLIST_ABSOLUTE list, ResolvedItem* item, bool withPaths) {
    if (!list)
        return E_INVALIDARG;
    // The record is left as it is: every road below either reads it whole or resets the item.
    item->isDesktop = false;
    item->parent.kind = ParentKind::Desktop;
    item->parent.directory.clear();
    // The empty list is the Desktop itself. Its directory is filled in whatever `withPaths` says.
    if (IsEmptyList(list)) {
        item->record = ItemRecord{};
        item->isDesktop = true;
        item->parent.directory = DesktopDirectory();
        return S_OK;
    }
    // Without paths the parent's kind depends on the bytes before the last record alone.
    ParentKindCache& parentKinds = ParentKindCache::ForThisThread();
    // The key is the bytes from the list's start up to its last record: for Home, "docs", "a.txt"
    // it covers the first two. A remembered key has already passed the whole walk below, so on a
    // hit just the last record remains to be read. With paths this shortcut cannot serve, as the
    // cache holds no directory and mounts may have changed.
    if (!withPaths) {
        const SHITEMID* last = LastRecord(list);
        const auto* start = reinterpret_cast<const char*>(list);
        ParentKind known;
        if (parentKinds.Find(std::string_view(start, reinterpret_cast<const char*>(last) - start),
                             &known)) {
            if (!ReadRecordQuickly(last, &item->record)) {
                ResetResolvedItem(item);
                return E_INVALIDARG;
            }
            item->parent.kind = known;
            return S_OK;
        }
    }
    // The parent is updated in place, level by level: a directory is only built with paths.
    ItemParent& parent = item->parent;
    const SHITEMID* at = &list->mkid;
    for (;;) {
        ItemRecord& record = item->record;
        if (!ReadItemRecord(at, &record)) {
            ResetResolvedItem(item);
            return E_INVALIDARG;
        }
        const SHITEMID* next = NextRecord(at);
        // A terminator follows, so this is the last record and `parent` already describes its
        // holder. The switch below judges only records that have to lead on to another one.
        if (RecordSize(next) == 0) {
            // An entry directly on the Desktop needs the directory for its path; Home, Computer,
            // Trash and drives do without the parent's.
            if (withPaths && parent.kind == ParentKind::Desktop && record.kind == ItemKind::Entry)
                parent.directory = DesktopDirectory();
            // Stored only after every record before the last has led on. A single record is left
            // out: its key would be empty, which Find refuses.
            if (!withPaths && at != &list->mkid) {
                const auto* start = reinterpret_cast<const char*>(list);
                parentKinds.Remember(
                    std::string_view(start, reinterpret_cast<const char*>(at) - start),
                    parent.kind);
            }
            return S_OK;
        }
        // The old kind is saved first because it selects the case below, while parent.kind is
        // already set to Directory, the usual result; the Computer and Trash records override it.
        const ParentKind kind = parent.kind;
        parent.kind = ParentKind::Directory;
        bool valid = true;
        // One step from the holding folder into the record. Computer, drive "/media/usb", "docs",
        // "a.txt" goes from Desktop to Computer, then to Directory "/media/usb", then to
        // "/media/usb/docs", and stops at "a.txt" as the last record.
        switch (kind) {
        case ParentKind::Desktop:
            if (record.kind == ItemKind::Home) {
                if (withPaths)
                    parent.directory = HomeDirectory();
            } else if (record.kind == ItemKind::Computer) {
                parent.kind = ParentKind::Computer;
            } else if (record.kind == ItemKind::Trash) {
                parent.kind = ParentKind::Trash;
            } else if (record.kind == ItemKind::Entry) {
                if (withPaths) {
                    parent.directory = DesktopDirectory();
                    AppendPathLevel(parent.directory, record.name);
                }
            } else {
                valid = false;
            }
            break;
        // Without paths the mount is not checked. That keeps the answer dependent on the list's
        // bytes alone, which ParentKindCache relies on.
        case ParentKind::Computer:
            // As when binding it: a drive record leads somewhere only while it is mounted.
            valid = record.kind == ItemKind::Drive &&
                    (!withPaths || IsCurrentMountPoint(std::string(record.mountPoint)));
            if (valid && withPaths)
                parent.directory.assign(record.mountPoint);
            break;
        case ParentKind::Directory:
            valid = record.kind == ItemKind::Entry;
            if (valid && withPaths)
                AppendPathLevel(parent.directory, record.name);
            break;
        case ParentKind::Trash:
            valid = false; // trashed items are not folders
            break;
        }
        if (!valid) {
            ResetResolvedItem(item);
            return E_INVALIDARG;
        }
        at = next;
    }
}

// The default covers drives, entries and trashed items, which carry their shown name in the
// record. The three fixed items are translated at each call, so they follow the current language.
std::u16string NormalNameOf(const ItemRecord& record) {
    switch (record.kind) {
    case ItemKind::Home:
        return TranslateText(u"Home");
    case ItemKind::Computer:
        return TranslateText(u"Computer");
    case ItemKind::Trash:
        return TranslateText(u"Trash");
    default:
        return WideFromName(record.name);
    }
}

std::u16string ParsingNameOf(const ItemRecord& record, const ItemParent& parent) {
    switch (record.kind) {
    case ItemKind::Computer:
        return u"computer:///";
    case ItemKind::Trash:
        return u"trash:///";
    case ItemKind::TrashEntry:
        return u"trash:///" + InFolderParsingNameOf(record);
    default:
        // An item without a path, such as a drive that is no longer mounted, gives an empty
        // string.
        return WideFromName(FileSystemPathOf(record, parent).value_or(std::string()));
    }
}

std::u16string InFolderParsingNameOf(const ItemRecord& record) {
    switch (record.kind) {
    case ItemKind::Home:
        return u"~";
    case ItemKind::Computer:
        return u"computer:///";
    case ItemKind::Trash:
        return u"trash:///";
    // The mount point and not the shown name, since it is the mount point that identifies the
    // drive when its path is asked for.
    case ItemKind::Drive:
        return WideFromFileName(record.mountPoint);
    case ItemKind::TrashEntry:
        return WideFromFileName(TrashItemInFolderName(std::string(record.trashDirectory),
                                                      std::string(record.trashFileName)));
    case ItemKind::Entry:
        break;
    }
    return WideFromFileName(record.name);
}

// The parent matters for entries alone, and must then have been resolved with paths: otherwise its
// directory may be empty and the joined path would not lead to the item.
std::optional<std::string> FileSystemPathOf(const ItemRecord& record, const ItemParent& parent) {
    switch (record.kind) {
    case ItemKind::Home:
        return HomeDirectory();
    case ItemKind::Drive:
        // A list from outside may name any folder as a drive.
        if (!IsCurrentMountPoint(std::string(record.mountPoint)))
            return std::nullopt;
        return std::string(record.mountPoint);
    case ItemKind::Entry:
        if (parent.kind == ParentKind::Directory || parent.kind == ParentKind::Desktop)
            return JoinPath(parent.directory, record.name);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A fixed set, answered without a look at the disk.
SFGAOF DesktopAttributes(SFGAOF requested) {
    return requested & (folderAncestry | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER);
}

SFGAOF AttributesOf(const ItemRecord& record, const ItemParent& parent, SFGAOF requested,
                    AttributeQueryScope* query) {
    // Without a caller's scope a local one is made, which lasts for this call; passing one scope
    // for many items saves repeating the share and writability lookups.
    std::optional<AttributeQueryScope> ownScope;
    if (!query)
        query = &ownScope.emplace();
    SFGAOF bits = 0;
    switch (record.kind) {
    case ItemKind::Home:
        bits = folderAncestry | SFGAO_FILESYSTEM |
               FolderDiskAttributes(HomeDirectory(), requested, *query);
        break;
    // No SFGAO_FILESYSTEM here, as Computer has no path; subfolders are reported without counting
    // drives.
    case ItemKind::Computer:
        bits = folderAncestry | SFGAO_HASSUBFOLDER;
        break;
    case ItemKind::Trash:
        bits = SFGAO_FOLDER;
        break;
    case ItemKind::Drive:
        bits = folderAncestry | SFGAO_FILESYSTEM |
               FolderDiskAttributes(std::string(record.mountPoint), requested, *query);
        if (record.Has(ItemFlag::Removable))
            bits |= SFGAO_REMOVABLE;
        if (record.Has(ItemFlag::ReadOnly))
            bits |= SFGAO_READONLY;
        break;
    case ItemKind::Entry:
        bits = EntryAttributes(record, parent, requested, *query);
        break;
    case ItemKind::TrashEntry:
        if (record.Has(ItemFlag::Hidden))
            bits |= SFGAO_GHOSTED;
        break;
    }
    // Drops what the cases set beyond the request: a folder entry asked for SFGAO_FOLDER alone
    // also collects the file-system bits, and loses them here.
    return bits & requested;
}

int CompareRecords(const SHITEMID* first, const SHITEMID* second) {
    BYTE aFlags;
    BYTE bFlags;
    std::string_view aName;
    std::string_view bName;
    // Two entries are settled from their headers, without reading whole records. Flags come before
    // names, so a folder "b" sorts before a file "a". A tie in both falls through to the full
    // comparison.
    if (first && second && PeekEntry(first, &aFlags, &aName) &&
        PeekEntry(second, &bFlags, &bName)) {
        // The same steps as below for two entries (same rank, same kind).
        if (const int flags = CompareEntryFlags(aFlags, bFlags))
            return flags;
        if (const int names = CompareNaturalNames(aName, bName))
            return names;
    }
    // The same bytes (the common tie: an ancestor that two lists share) are the same item.
    const USHORT size = RecordSize(first);
    if (size == RecordSize(second) && (size == 0 || std::memcmp(first, second, size) == 0))
        return 0;
    ItemRecord a;
    ItemRecord b;
    const bool aValid = ReadItemRecord(first, &a);
    const bool bValid = ReadItemRecord(second, &b);
    // Readable records sort before unreadable ones, and two unreadable ones go by their bytes, so
    // foreign records gather at the end and do not mix with the rest.
    if (!aValid || !bValid) {
        if (aValid != bValid)
            return aValid ? -1 : 1;
        return CompareForeignRecords(first, second);
    }
    if (Rank(a) != Rank(b))
        return Rank(a) < Rank(b) ? -1 : 1;
    // Root drive, folder, then name: this order must stay in step with CompareEntryFlags and with
    // AppendNameSortKey, or the shortcut and the sort keys would disagree with this road.
    const bool aRoot = a.Has(ItemFlag::RootDrive);
    if (aRoot != b.Has(ItemFlag::RootDrive))
        return aRoot ? -1 : 1;
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    if (const int names = CompareNaturalNames(a.name, b.name))
        return names;
    return CompareIdentity(a, b);
}

// A null list counts as an empty one. The first differing pair of records decides; if one list
// runs out first it sorts first, so Home comes before Home followed by "docs", and a folder before
// its contents.
int CompareItemLists(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) {
    const SHITEMID* a = first ? &first->mkid : nullptr;
    const SHITEMID* b = second ? &second->mkid : nullptr;
    for (;;) {
        const bool aEnd = !a || RecordSize(a) == 0;
        const bool bEnd = !b || RecordSize(b) == 0;
        if (aEnd || bEnd)
            return aEnd == bEnd ? 0 : (aEnd ? -1 : 1);
        if (const int result = CompareRecords(a, b))
            return result;
        a = NextRecord(a);
        b = NextRecord(b);
    }
}
