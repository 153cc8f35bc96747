#pragma once
// What one sort by Size, Type or Modified compares, read once per row before the sort instead of
// twice per comparison: whether the item has a path and a status, whether it is a folder, its
// size or modification time, its type name. The status is the one the rows show: what the
// folder's listing read, so the order always agrees with the Size and Modified cells.
// For the Name sort, each row's name sort key (platform/shellapi/NameSortKey.h), made when a
// comparison first meets the row. The rows of a fill come in name order (the file-system
// folders enumerate so), and the sort then only checks each row against the next: while the
// comparisons run along the rows like that, they are left to the folder, and no key is made.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/String.h"
#include "platform/shellapi/NameSortKey.h"
#include "shell/ShellItemInfo.h"

class ShellRowSortKeys {
public:
    // column: 0 (Name), 1 (Size), 2 (Type) or 3 (Modified); null records are skipped.
    ShellRowSortKeys(int column, const std::vector<const ShellItemInfo*>& records);
    // The Name sort (column 0) of about `rows` rows. Beyond twice that many, rows go without keys.
    // Up to `rows` comparisons that each take the previous one's first row as their second are
    // left to the folder.
    static std::unique_ptr<ShellRowSortKeys> ForNames(size_t rows);

    int Column() const { return column; }
    // False when either record has no key, or when their name keys tie (the folder decides
    // then); `result` is then untouched.
    bool Compare(const ShellItemInfo* first, const ShellItemInfo* second, int& result) {
        return column == 0 ? CompareNames(first, second, result)
                           : CompareValues(first, second, result);
    }

private:
    enum class StatusKind : std::uint8_t { none, folder, other };
    struct Key {
        std::int64_t value = 0;     // size or modification time
        std::int32_t typeName = -1; // index into typeNames, -1 when the query failed
        StatusKind status = StatusKind::none;
    };
    // The key lies in the slot: at a hundred thousand rows every table read is a cache miss.
    struct Slot {
        const ShellItemInfo* record = nullptr;
        Key key;
    };
    // A row's name key: its prefix (PrefixOfNameSortKey), which decides most comparisons
    // without reading the key itself, and where all of it lies.
    struct NameSlot {
        const ShellItemInfo* record = nullptr;
        std::uint32_t offset = 0; // in nameKeys
        std::uint32_t length = 0; // or noNameKey
        std::uint64_t high = 0;
        std::uint64_t low = 0;
    };
    static constexpr std::uint32_t noNameKey = UINT32_MAX;

    explicit ShellRowSortKeys(size_t rows);
    const Key* Find(const ShellItemInfo* record);
    bool CompareValues(const ShellItemInfo* first, const ShellItemInfo* second, int& result);
    // Inline: the Name sort after every fill makes two lookups per comparison.
    bool CompareNames(const ShellItemInfo* first, const ShellItemInfo* second, int& result);
    // The record's slot, its name key made on the first call; null when the table is full.
    const NameSlot* FindName(const ShellItemInfo* record);
    const NameSlot* AddName(NameSlot& slot, const ShellItemInfo* record);
    void MakeNameTable();
    void MakeNameKey(NameSlot& slot);
    void Insert(const ShellItemInfo* record, const Key& key);
    size_t SlotOf(const ShellItemInfo* record) const {
        const auto bits = reinterpret_cast<std::uintptr_t>(record);
        return static_cast<size_t>(((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 20) & slotMask;
    }
    int CompareTypeNames(std::int32_t first, std::int32_t second);

    int column;
    std::vector<Slot> slots;
    size_t slotMask = 0;
    std::vector<CString> typeNames;
    // lstrcmpiW of two type names, by their indices; filled as pairs are met.
    std::vector<int> typeOrder;
    // Names: every key one after the other, the slots taken, the last folder asked whether its
    // order is the keys' and its answer.
    std::vector<NameSlot> nameSlots;
    std::string nameKeys;
    size_t filledSlots = 0;
    const ShellItemInfo* recentValueRecords[2] = {};
    const Key* recentKeys[2] = {};
    unsigned newerRecentValue = 0;
    const IShellFolder* checkedFolder = nullptr;
    bool checkedFolderKeyed = false;
    // A sort compares one row with several others in turn (the head of a merged run, the row
    // being inserted), so the two rows met last are kept at hand: at a hundred thousand rows a
    // table read is mostly a cache miss. Slots never move, and an answer of "no slot" stays.
    const ShellItemInfo* recentRecords[2] = {};
    const NameSlot* recentSlots[2] = {};
    unsigned newerRecent = 0;
    // Comparisons still left to the folder while they run along the rows, and the first row of
    // the last one.
    size_t directComparisons = 0;
    size_t nameTableRows = 0;
    const ShellItemInfo* directHead = nullptr;
};

inline const ShellRowSortKeys::NameSlot* ShellRowSortKeys::FindName(const ShellItemInfo* record) {
    if (record == recentRecords[0]) {
        newerRecent = 0;
        return recentSlots[0];
    }
    if (record == recentRecords[1]) {
        newerRecent = 1;
        return recentSlots[1];
    }
    const NameSlot* found = nullptr;
    for (size_t at = SlotOf(record);; at = (at + 1) & slotMask) {
        NameSlot& slot = nameSlots[at];
        if (slot.record == record) {
            found = &slot;
            break;
        }
        if (!slot.record) {
            found = AddName(slot, record);
            break;
        }
    }
    newerRecent ^= 1;
    recentRecords[newerRecent] = record;
    recentSlots[newerRecent] = found;
    return found;
}

inline bool ShellRowSortKeys::CompareNames(const ShellItemInfo* first, const ShellItemInfo* second,
                                           int& result) {
    if (directComparisons > 0) {
        // The sort's pass over a sorted (or reversed) start: each row is met once or twice, so
        // a key would cost more than the folder's own comparison.
        if (!directHead || second == directHead) {
            --directComparisons;
            directHead = first;
            return false;
        }
        directComparisons = 0;
    }
    if (nameSlots.empty())
        MakeNameTable();
    const NameSlot* one = FindName(first);
    if (!one || one->length == noNameKey)
        return false;
    const NameSlot* two = FindName(second);
    if (!two || two->length == noNameKey)
        return false;
    // Where the prefixes differ, so do the keys at that byte: past a key's end the prefix holds
    // zeros, below the other key's byte there unless the other ends too.
    if (one->high != two->high) {
        result = one->high < two->high ? -1 : 1;
        return true;
    }
    if (one->low != two->low) {
        result = one->low < two->low ? -1 : 1;
        return true;
    }
    // Read after both slots: making the second key may move all keys.
    const char* keys = nameKeys.data();
    const int order = CompareNameSortKeys(std::string_view(keys + one->offset, one->length),
                                          std::string_view(keys + two->offset, two->length));
    if (!order)
        return false;
    result = order;
    return true;
}
