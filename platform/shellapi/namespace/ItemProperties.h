#pragma once
// What every folder says about its items, computed from the record and the folder that holds
// it: names, file-system paths, attributes and order. The folder objects and SHGetFileInfoW
// share these, so an item reads the same through either road.

#include <memory>
#include <optional>
#include <string>

#include "platform/shellapi/filesystem/MountTable.h"
#include "platform/shellapi/filesystem/Shares.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"

// The folder that holds an item.
enum class ParentKind { Desktop, Computer, Trash, Directory };
struct ItemParent {
    ParentKind kind = ParentKind::Desktop;
    // The file-system folder of a Directory parent, and the desktop directory of the Desktop
    // (its entries live there).
    std::string directory;
};

// An absolute list taken apart without binding any folder: its last record and that record's
// parent.
struct ResolvedItem {
    bool isDesktop = false;
    ItemRecord record;
    ItemParent parent;
};
// One item of a context menu (commands/ItemContextMenu.h): its record (copied) and the folder that
// holds it.
struct MenuSubject {
    bool isDesktop = false;
    std::string record; // the record's bytes and a list terminator
    ItemParent parent;

    // The record and its parent, viewing this subject's bytes.
    ResolvedItem Resolve() const;
};

// E_INVALIDARG for a list that is not ours or does not lead anywhere. Without `withPaths` the
// parent's directory is left empty: names, types and icons need none, and building it costs a
// string per level.
HRESULT ResolveAbsoluteList(PCIDLIST_ABSOLUTE list, ResolvedItem* item, bool withPaths = true);
// ReadItemRecord, with entries (nearly every record a view asks about) read from their header
// in line: the same answer, without the general walk over the kinds.
[[gnu::always_inline]] inline bool ReadRecordQuickly(const SHITEMID* record, ItemRecord* out) {
    BYTE flags;
    std::string_view name;
    if (!record || !PeekEntry(record, &flags, &name))
        return ReadItemRecord(record, out);
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    out->kind = ItemKind::Entry;
    out->flags = flags;
    out->special = static_cast<SpecialFile>(bytes[5]);
    out->status = DeclaredStatusSize(bytes) ? bytes + itemHeaderSize : nullptr;
    out->name = name;
    out->mountPoint = {};
    out->trashDirectory = {};
    out->trashFileName = {};
    out->raw = record;
    out->size = RecordSize(record);
    return true;
}
// Wide text of file-name bytes; plain ASCII takes a short road.
std::u16string WideFromName(std::string_view bytes);

// "Home", "Computer", "Trash", a drive's name, a file's name, a trashed item's original name.
std::u16string NormalNameOf(const ItemRecord& record);
// The full parsing name: a path for file-system items, "computer:///", "trash:///",
// "trash:///<name in files/>" for a trashed item.
std::u16string ParsingNameOf(const ItemRecord& record, const ItemParent& parent);
// The parsing name relative to the parent: what the parent's ParseDisplayName takes.
std::u16string InFolderParsingNameOf(const ItemRecord& record);
// The type name that SHGFI_TYPENAME gives ("Folder", "PNG image", "System Folder", ...).
const std::u16string& ItemTypeName(const ResolvedItem& item);
// The path of an item in the file system; none for virtual items and trashed items.
std::optional<std::string> FileSystemPathOf(const ItemRecord& record, const ItemParent& parent);

class DirectoryStream;

// What a file-system folder object learnt about its directory when it last enumerated it: its
// writability, the share definitions, and (while the enumeration's directory is still open) a
// descriptor to ask about entries by name instead of walking their whole path again.
struct DirectoryFacts {
    std::string directory;
    bool writable = false;
    SharedFolders shares;
    std::weak_ptr<DirectoryStream> open;
};

// The facts that all items of one attribute query share, looked up once and only when an item
// needs them: the share definitions, and whether the folder that holds the items is writable.
// AttributesOf given one uses it; without one, each call looks afresh.
class AttributeQueryScope {
public:
    AttributeQueryScope() = default;
    AttributeQueryScope(const AttributeQueryScope&) = delete;
    AttributeQueryScope& operator=(const AttributeQueryScope&) = delete;

    bool IsShared(const std::string& path);
    bool DirectoryWritable(const std::string& directory);
    // Takes a folder's facts in place of looking them up, until called again (null: none).
    void UseFacts(const DirectoryFacts* facts);
    // The open descriptor of `directory` from its folder's facts, or -1. The directory stays
    // open while the scope uses those facts; it is only taken hold of when asked for, as most
    // queries need no status call.
    int DirectoryFd(const std::string& directory);

private:
    SharedFolders shares;
    const DirectoryFacts* facts = nullptr;
    std::shared_ptr<DirectoryStream> heldDirectory;
    std::string writableDirectory;
    bool writableKnown = false;
    bool writable = false;
};

// The SFGAO bits of `requested` that hold; costly bits are looked at only when asked for. A
// folder's READONLY and HASSUBFOLDER come from one status call.
SFGAOF AttributesOf(const ItemRecord& record, const ItemParent& parent, SFGAOF requested,
                    AttributeQueryScope* query = nullptr);
SFGAOF DesktopAttributes(SFGAOF requested);

// Column 0 order of two records of one folder, and of two lists record by record.
int CompareRecords(const SHITEMID* first, const SHITEMID* second);
int CompareItemLists(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second);

std::string MakeDriveRecordFor(const Drive& drive);
std::string HomeRecord();
std::string ComputerRecord();
std::string TrashRecord();
