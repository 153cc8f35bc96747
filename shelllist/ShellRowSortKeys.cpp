/*
 * Prepares what one sort needs so that its comparisons seldom have to query the shell or the file
 * system. The constructor first maps each record's address to its row, then fills the keys of the
 * one column being sorted. Compare turns two records into rows through that map and answers from
 * the keys, or returns false so that the caller must decide another way. Type name comparisons are
 * remembered as the sort meets them, so comparing changes the object.
 */
#include "shelllist/ShellRowSortKeys.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <unordered_map>

#include "platform/framework/File.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/WindowApi.h"
#include "shelllist/ItemStatus.h"

namespace {

// Marks a pair of type names not compared yet. A comparison that returned this very value would
// merely be repeated each time.
constexpr int unknownOrder = INT_MIN;
// Beyond this many distinct type names the pairs are compared each time.
constexpr size_t maximumMemoisedTypeNames = 1024;

// Compares instead of subtracting, since a 64-bit difference can overflow or lose its sign when
// narrowed to int.
int Sign(std::int64_t first, std::int64_t second) {
    return first < second ? -1 : (first > second ? 1 : 0);
}

int SignUnsigned(std::uint64_t first, std::uint64_t second) {
    return first < second ? -1 : (first > second ? 1 : 0);
}

} // namespace

ShellRowSortKeys::ShellRowSortKeys(int column, const std::vector<const ShellItemInfo*>& records)
    : column(column) {
    const size_t count = records.size();
    // The size must be a power of two for slotMask to work: 100 rows give 200, rounded up to 256
    // slots and a mask of 255. The spare slots also end RowOf's search for an unknown record, and
    // the minimum of 16 ensures this for an empty list.
    rowSlots.assign(std::bit_ceil(std::max<size_t>(2 * count, 16)), RowSlot{});
    slotMask = rowSlots.size() - 1;
    for (size_t row = 0; row < count; ++row) {
        const ShellItemInfo* record = records[row];
        // A null record is the mark of an empty slot, so it cannot be stored.
        if (!record)
            continue;
        size_t at = SlotOf(record);
        // Steps past slots taken by other records, wrapping at the end of the table. A record
        // listed twice keeps one slot, with its last row.
        while (rowSlots[at].record && rowSlots[at].record != record)
            at = (at + 1) & slotMask;
        rowSlots[at] = RowSlot{record, static_cast<std::uint32_t>(row)};
    }
    switch (column) {
    case 0:
        MakeNameKeys(records);
        break;
    case 2:
        MakeTypeKeys(records);
        break;
    // Size and Modified both come from the same status read.
    default:
        MakeStatusKeys(records);
        break;
    }
}

// The keys stand for the order of the row's own folder, which the comparisons ask when the row
// comes first; a row of a folder that orders otherwise goes without a key.
void ShellRowSortKeys::MakeNameKeys(const std::vector<const ShellItemInfo*>& records) {
    // Every key starts with the length noNameKey, so a row skipped below makes CompareNames return
    // false.
    nameKeys.resize(records.size());
    // A key takes about three bytes per name byte: room for names of about 15 bytes.
    nameKeyBytes.reserve(records.size() * 48);
    const IShellFolder* checkedFolder = nullptr;
    bool checkedFolderKeyed = false;
    for (size_t row = 0; row < records.size(); ++row) {
        const ShellItemInfo* record = records[row];
        if (!record || !record->parentFolder || !record->relativeIdList)
            continue;
        // Neighbouring rows usually share a folder, so the folder is asked again only when it
        // changes.
        if (record->parentFolder != checkedFolder) {
            checkedFolder = record->parentFolder;
            checkedFolderKeyed = FolderOrdersByNameSortKeys(record->parentFolder);
        }
        if (!checkedFolderKeyed)
            continue;
        const size_t start = nameKeyBytes.size();
        if (!AppendNameSortKey(record->relativeIdList, &nameKeyBytes))
            continue;
        // Offsets and lengths are 32 bits wide, and the largest value means no key. A key that
        // would take the buffer that far is cut off again and its row goes without; a shorter one
        // later may still fit.
        if (nameKeyBytes.size() >= noNameKey) {
            nameKeyBytes.resize(start);
            continue;
        }
        NameKey& key = nameKeys[row];
        // An offset is kept, not a pointer, because later appends may move the buffer.
        key.offset = static_cast<std::uint32_t>(start);
        key.length = static_cast<std::uint32_t>(nameKeyBytes.size() - start);
        const NameSortKeyPrefix prefix =
            PrefixOfNameSortKey(std::string_view(nameKeyBytes.data() + start, key.length));
        key.high = prefix.high;
        key.low = prefix.low;
    }
}

void ShellRowSortKeys::MakeTypeKeys(const std::vector<const ShellItemInfo*>& records) {
    valueKeys.resize(records.size());
    std::unordered_map<std::u16string, std::int32_t> known;
    for (size_t row = 0; row < records.size(); ++row) {
        if (!records[row])
            continue;
        SHFILEINFOW info{};
        if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(records[row]->fullIdList), 0, &info,
                           sizeof info, SHGFI_TYPENAME | SHGFI_PIDL)) {
            // A new name gets the next index and a known one its old index: Folder, Text, Folder
            // give 0, 1, 0. Names are matched exactly here, so two that differ only in case get
            // separate indices and are left to lstrcmpiW.
            auto [at, added] = known.try_emplace(std::u16string(info.szTypeName),
                                                 static_cast<std::int32_t>(typeNames.size()));
            if (added)
                typeNames.emplace_back(at->first);
            valueKeys[row].typeName = at->second;
        }
    }
    // At the limit of 1024 names the table has 1,048,576 entries. Above it typeOrder stays empty,
    // which tells CompareTypeNames to compare directly.
    if (typeNames.size() <= maximumMemoisedTypeNames)
        typeOrder.assign(typeNames.size() * typeNames.size(), unknownOrder);
}

void ShellRowSortKeys::MakeStatusKeys(const std::vector<const ShellItemInfo*>& records) {
    valueKeys.resize(records.size());
    for (size_t row = 0; row < records.size(); ++row) {
        if (!records[row])
            continue;
        const ItemStatus item = ReadItemStatus(records[row]);
        ValueKey& key = valueKeys[row];
        // Such a row keeps StatusKind::none, which both Size and Modified place before the others.
        if (!item.hasPath || !item.hasStatus)
            continue;
        key.status = (item.attribute & CFile::directory) ? StatusKind::folder : StatusKind::other;
        // The size passes through a signed field, and CompareValues casts it back to unsigned
        // before comparing.
        key.value = column == 1 ? static_cast<std::int64_t>(item.size) : item.modificationTime;
    }
}

int ShellRowSortKeys::CompareTypeNames(std::int32_t first, std::int32_t second) {
    if (typeOrder.empty())
        return lstrcmpiW(typeNames[first], typeNames[second]);
    // One line of the table per first name: with 3 names, the pair 2, 1 is entry 7 and the pair 1,
    // 2 is entry 5, each compared and remembered on its own.
    int& order = typeOrder[static_cast<size_t>(first) * typeNames.size() + second];
    if (order == unknownOrder)
        order = lstrcmpiW(typeNames[first], typeNames[second]);
    return order;
}

bool ShellRowSortKeys::CompareValues(std::uint32_t first, std::uint32_t second, int& result) {
    const ValueKey* one = &valueKeys[first];
    const ValueKey* two = &valueKeys[second];
    switch (column) {
    case 1:
        if (one->status != StatusKind::other || two->status != StatusKind::other)
            // Declared in the order of Size: no status, folders, files.
            result = Sign(static_cast<int>(one->status), static_cast<int>(two->status));
        else
            result = SignUnsigned(static_cast<std::uint64_t>(one->value),
                                  static_cast<std::uint64_t>(two->value));
        return true;
    case 2:
        result = one->typeName < 0 || two->typeName < 0
                     ? 0
                     : CompareTypeNames(one->typeName, two->typeName);
        return true;
    case 3:
        // With a status missing on either side, the difference of the two tests decides: none
        // against a dated item gives 0 - 1 = -1, and two without give 0. Otherwise folders and
        // files are ordered alike by time.
        if (one->status == StatusKind::none || two->status == StatusKind::none)
            result = (one->status != StatusKind::none) - (two->status != StatusKind::none);
        else
            result = Sign(one->value, two->value);
        return true;
    // Leaves result untouched, as Compare promises when it returns false.
    default:
        return false;
    }
}
