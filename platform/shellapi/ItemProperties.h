#pragma once
// What every folder says about its items, computed from the record and the folder that holds
// it: names, file-system paths, attributes and order. The folder objects and SHGetFileInfoW
// share these, so an item reads the same through either road.

#include <optional>
#include <string>

#include "platform/shellapi/ItemIdFormat.h"
#include "platform/shellapi/MountTable.h"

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
// E_INVALIDARG for a list that is not ours or does not lead anywhere. Without `withPaths` the
// parent's directory is left empty: names, types and icons need none, and building it costs a
// string per level.
HRESULT ResolveAbsoluteList(PCIDLIST_ABSOLUTE list, ResolvedItem* item, bool withPaths = true);
// Wide text of file-name bytes; plain ASCII takes a short road.
std::u16string WideFromName(std::string_view bytes);

// "Home", "Computer", "Trash", a drive's name, a file's name, a trashed item's original name.
std::u16string NormalNameOf(const ItemRecord& record);
// The full parsing name: a path for file-system items, "computer:///", "trash:///",
// "trash:///<name in files/>" for a trashed item.
std::u16string ParsingNameOf(const ItemRecord& record, const ItemParent& parent);
// The parsing name relative to the parent: what the parent's ParseDisplayName takes.
std::u16string InFolderParsingNameOf(const ItemRecord& record);
// The path of an item in the file system; none for virtual items and trashed items.
std::optional<std::string> FileSystemPathOf(const ItemRecord& record, const ItemParent& parent);

// The SFGAO bits of `requested` that hold; costly bits are looked at only when asked for.
SFGAOF AttributesOf(const ItemRecord& record, const ItemParent& parent, SFGAOF requested);
SFGAOF DesktopAttributes(SFGAOF requested);

// Column 0 order of two records of one folder, and of two lists record by record.
int CompareRecords(const SHITEMID* first, const SHITEMID* second);
int CompareItemLists(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second);

std::string MakeDriveRecordFor(const Drive& drive);
std::string HomeRecord();
std::string ComputerRecord();
std::string TrashRecord();
