#pragma once
// What one sort by Size, Type or Modified compares, read once per row before the sort instead of
// twice per comparison: whether the item has a path and a status, whether it is a folder, its
// size or modification time, its type name. The status is the one the rows show: what the
// folder's listing read, so the order always agrees with the Size and Modified cells.

#include <cstdint>
#include <vector>

#include "platform/framework/String.h"
#include "shell/ShellItemInfo.h"

class ShellRowSortKeys {
public:
    // column: 1 (Size), 2 (Type) or 3 (Modified); null records are skipped.
    ShellRowSortKeys(int column, const std::vector<const ShellItemInfo*>& records);

    int Column() const { return column; }
    // False when either record has no key; `result` is then untouched.
    bool Compare(const ShellItemInfo* first, const ShellItemInfo* second, int& result);

private:
    enum class StatusKind : std::uint8_t { none, folder, other };
    struct Key {
        std::int64_t value = 0;     // size or modification time
        std::int32_t typeName = -1; // index into typeNames, -1 when the query failed
        StatusKind status = StatusKind::none;
    };
    struct Slot {
        const ShellItemInfo* record = nullptr;
        std::uint32_t key = 0;
    };

    const Key* Find(const ShellItemInfo* record) const;
    void Insert(const ShellItemInfo* record, std::uint32_t key);
    size_t SlotOf(const ShellItemInfo* record) const;
    int CompareTypeNames(std::int32_t first, std::int32_t second);

    int column;
    std::vector<Key> keys;
    std::vector<Slot> slots;
    size_t slotMask = 0;
    std::vector<CString> typeNames;
    // lstrcmpiW of two type names, by their indices; filled as pairs are met.
    std::vector<int> typeOrder;
};
