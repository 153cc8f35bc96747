#pragma once
// What one sort compares, read once per row before the sort instead of twice per comparison:
// for Name, each row's name sort key (platform/shellapi/namespace/ItemNameSortKey.h); for Size,
// Type and Modified, whether the item has a path and a status, whether it is a folder, its size
// or modification time, its type name. The status is the one the rows show: what the folder's
// listing read, so the order always agrees with the Size and Modified cells.
// The keys lie in vectors indexed by row; a comparison, which names its rows by their records,
// finds each record's row in a table made with the keys.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/String.h"
#include "platform/shellapi/namespace/ItemNameSortKey.h"
#include "shell/ShellItemInfo.h"

class ShellRowSortKeys {
public:
    // column: 0 (Name), 1 (Size), 2 (Type) or 3 (Modified); `records` are the rows' records in
    // row order, null ones skipped.
    ShellRowSortKeys(int column, const std::vector<const ShellItemInfo*>& records);

    int Column() const { return column; }
    // False when either record has no key, or when their name keys tie (the folder decides
    // then); `result` is then untouched.
    bool Compare(const ShellItemInfo* first, const ShellItemInfo* second, int& result) {
        const std::uint32_t one = RowOf(first);
        const std::uint32_t two = RowOf(second);
        if (one == noRow || two == noRow)
            return false;
        return column == 0 ? CompareNames(one, two, result) : CompareValues(one, two, result);
    }

private:
    static constexpr std::uint32_t noRow = UINT32_MAX;
    enum class StatusKind : std::uint8_t { none, folder, other };
    struct ValueKey {
        std::int64_t value = 0;     // size or modification time
        std::int32_t typeName = -1; // index into typeNames, -1 when the query failed
        StatusKind status = StatusKind::none;
    };
    // A row's name key: its prefix (PrefixOfNameSortKey), which decides most comparisons
    // without reading the key itself, and where all of it lies in nameKeys.
    struct NameKey {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = noNameKey;
    };
    static constexpr std::uint32_t noNameKey = UINT32_MAX;
    struct RowSlot {
        const ShellItemInfo* record = nullptr;
        std::uint32_t row = noRow;
    };

    std::size_t SlotOf(const ShellItemInfo* record) const {
        const auto bits = reinterpret_cast<std::uintptr_t>(record);
        return static_cast<std::size_t>(((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 20) & slotMask;
    }
    std::uint32_t RowOf(const ShellItemInfo* record) const;
    void MakeNameKeys(const std::vector<const ShellItemInfo*>& records);
    void MakeTypeKeys(const std::vector<const ShellItemInfo*>& records);
    void MakeStatusKeys(const std::vector<const ShellItemInfo*>& records);
    // Inline: two calls per comparison of every sort.
    bool CompareNames(std::uint32_t first, std::uint32_t second, int& result) const;
    bool CompareValues(std::uint32_t first, std::uint32_t second, int& result);
    int CompareTypeNames(std::int32_t first, std::int32_t second);

    int column;
    // The row of each record, by open addressing on its address; at most half full.
    std::vector<RowSlot> rowSlots;
    std::size_t slotMask = 0;
    std::vector<NameKey> nameKeys;
    std::string nameKeyBytes;
    std::vector<ValueKey> valueKeys;
    std::vector<CString> typeNames;
    // lstrcmpiW of two type names, by their indices; filled as pairs are met.
    std::vector<int> typeOrder;
};

inline std::uint32_t ShellRowSortKeys::RowOf(const ShellItemInfo* record) const {
    for (std::size_t at = SlotOf(record);; at = (at + 1) & slotMask) {
        const RowSlot& slot = rowSlots[at];
        if (slot.record == record)
            return slot.row;
        if (!slot.record)
            return noRow;
    }
}

inline bool ShellRowSortKeys::CompareNames(std::uint32_t first, std::uint32_t second,
                                           int& result) const {
    const NameKey& one = nameKeys[first];
    const NameKey& two = nameKeys[second];
    if (one.length == noNameKey || two.length == noNameKey)
        return false;
    // Where the prefixes differ, so do the keys at that byte: past a key's end the prefix holds
    // zeros, below the other key's byte there unless the other ends too.
    if (one.high != two.high) {
        result = one.high < two.high ? -1 : 1;
        return true;
    }
    if (one.low != two.low) {
        result = one.low < two.low ? -1 : 1;
        return true;
    }
    const char* bytes = nameKeyBytes.data();
    const int order = CompareNameSortKeys(std::string_view(bytes + one.offset, one.length),
                                          std::string_view(bytes + two.offset, two.length));
    if (!order)
        return false;
    result = order;
    return true;
}
