#include "shelllist/ShellRowSortKeys.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "platform/framework/File.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/win/WindowApi.h"
#include "shelllist/ItemStatus.h"

namespace {

constexpr int unknownOrder = INT_MIN;
// Beyond this many distinct type names the pairs are compared each time.
constexpr size_t maximumMemoisedTypeNames = 1024;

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
    if (column == 0) {
        nameSlots.assign(std::bit_ceil(std::max<size_t>(2 * count, 16)), NameSlot{});
        slotMask = nameSlots.size() - 1;
        for (const ShellItemInfo* record : records)
            if (record)
                FindName(record);
        return;
    }
    // At most four fifths full: the table stays small enough to be mostly cached.
    slots.assign(std::bit_ceil(std::max<size_t>(count + count / 4 + 1, 16)), Slot{});
    slotMask = slots.size() - 1;
    std::vector<Key> keys(count);

    if (column == 2) {
        std::unordered_map<std::u16string, std::int32_t> known;
        for (size_t index = 0; index < count; ++index) {
            if (!records[index])
                continue;
            SHFILEINFOW info{};
            if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(records[index]->fullIdList), 0, &info,
                               sizeof info, SHGFI_TYPENAME | SHGFI_PIDL)) {
                auto [at, added] = known.try_emplace(std::u16string(info.szTypeName),
                                                     static_cast<std::int32_t>(typeNames.size()));
                if (added)
                    typeNames.emplace_back(at->first);
                keys[index].typeName = at->second;
            }
        }
        if (typeNames.size() <= maximumMemoisedTypeNames)
            typeOrder.assign(typeNames.size() * typeNames.size(), unknownOrder);
    } else {
        for (size_t index = 0; index < count; ++index) {
            if (!records[index])
                continue;
            const ItemStatus item = ReadItemStatus(records[index]);
            Key& key = keys[index];
            if (!item.hasPath || !item.hasStatus)
                continue;
            key.status =
                (item.attribute & CFile::directory) ? StatusKind::folder : StatusKind::other;
            key.value = column == 1 ? static_cast<std::int64_t>(item.size) : item.modificationTime;
        }
    }
    for (size_t index = 0; index < count; ++index)
        if (records[index])
            Insert(records[index], keys[index]);
}

ShellRowSortKeys::ShellRowSortKeys(size_t rows)
    : column(0), directComparisons(rows), nameTableRows(rows) {}

// Made only when a comparison first needs keys: the sort after a fill of a listing in name order
// never does, and clearing the table would cost more than that whole sort.
void ShellRowSortKeys::MakeNameTable() {
    // Room for one and a half times the rows at least: AddName fills two thirds at most.
    nameSlots.assign(std::bit_ceil(std::max<size_t>(nameTableRows + nameTableRows / 2, 16)),
                     NameSlot{});
    slotMask = nameSlots.size() - 1;
    // A key takes about three bytes per name byte: room for names of about 15 bytes.
    nameKeys.reserve(nameTableRows * 48);
}

std::unique_ptr<ShellRowSortKeys> ShellRowSortKeys::ForNames(size_t rows) {
    return std::unique_ptr<ShellRowSortKeys>(new ShellRowSortKeys(rows));
}

void ShellRowSortKeys::Insert(const ShellItemInfo* record, const Key& key) {
    for (size_t at = SlotOf(record);; at = (at + 1) & slotMask) {
        if (!slots[at].record || slots[at].record == record) {
            slots[at] = Slot{record, key};
            return;
        }
    }
}

const ShellRowSortKeys::Key* ShellRowSortKeys::Find(const ShellItemInfo* record) {
    // As with names: the two rows met last are at hand.
    if (record == recentValueRecords[0]) {
        newerRecentValue = 0;
        return recentKeys[0];
    }
    if (record == recentValueRecords[1]) {
        newerRecentValue = 1;
        return recentKeys[1];
    }
    const Key* found = nullptr;
    for (size_t at = SlotOf(record);; at = (at + 1) & slotMask) {
        if (slots[at].record == record) {
            found = &slots[at].key;
            break;
        }
        if (!slots[at].record)
            break;
    }
    newerRecentValue ^= 1;
    recentValueRecords[newerRecentValue] = record;
    recentKeys[newerRecentValue] = found;
    return found;
}

const ShellRowSortKeys::NameSlot* ShellRowSortKeys::AddName(NameSlot& slot,
                                                            const ShellItemInfo* record) {
    // Two thirds full at most, so that a search ends soon.
    if (3 * (filledSlots + 1) > 2 * nameSlots.size())
        return nullptr;
    ++filledSlots;
    slot.record = record;
    MakeNameKey(slot);
    return &slot;
}

// The order the keys stand for is that of the row's own folder, which the comparisons ask when
// the row comes first; a row of another folder goes without a key.
void ShellRowSortKeys::MakeNameKey(NameSlot& slot) {
    slot.length = noNameKey;
    const ShellItemInfo* record = slot.record;
    if (!record->parentFolder || !record->relativeIdList)
        return;
    if (record->parentFolder != checkedFolder) {
        checkedFolder = record->parentFolder;
        checkedFolderKeyed = FolderOrdersByNameSortKeys(record->parentFolder);
    }
    if (!checkedFolderKeyed)
        return;
    const size_t start = nameKeys.size();
    if (!AppendNameSortKey(record->relativeIdList, &nameKeys))
        return;
    if (nameKeys.size() >= noNameKey) {
        nameKeys.resize(start);
        return;
    }
    slot.offset = static_cast<std::uint32_t>(start);
    slot.length = static_cast<std::uint32_t>(nameKeys.size() - start);
    const NameSortKeyPrefix prefix =
        PrefixOfNameSortKey(std::string_view(nameKeys.data() + start, slot.length));
    slot.high = prefix.high;
    slot.low = prefix.low;
}

int ShellRowSortKeys::CompareTypeNames(std::int32_t first, std::int32_t second) {
    if (typeOrder.empty())
        return lstrcmpiW(typeNames[first], typeNames[second]);
    int& order = typeOrder[static_cast<size_t>(first) * typeNames.size() + second];
    if (order == unknownOrder)
        order = lstrcmpiW(typeNames[first], typeNames[second]);
    return order;
}

bool ShellRowSortKeys::CompareValues(const ShellItemInfo* first, const ShellItemInfo* second,
                                     int& result) {
    const Key* one = Find(first);
    const Key* two = Find(second);
    if (!one || !two)
        return false;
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
        if (one->status == StatusKind::none || two->status == StatusKind::none)
            result = (one->status != StatusKind::none) - (two->status != StatusKind::none);
        else
            result = Sign(one->value, two->value);
        return true;
    default:
        return false;
    }
}
