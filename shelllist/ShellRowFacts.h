#pragma once
// What the rows of one batch of a fill show, read ahead for the whole batch: name, type and
// icon from one file-information query per item, and the file status. The list's own column
// texts and icon index take them from here while the batch is inserted; every value is what the
// single queries would give at that moment.

#include <vector>

#include "platform/framework/String.h"
#include "shelllist/FileStatusBatch.h"

struct ShellRowFact {
    // The combined query succeeded: name, type and icon are known.
    bool described = false;
    CString displayName;
    CString typeName;
    int iconIndex = -1;
};

class ShellRowFacts {
public:
    // Null records are skipped.
    void Read(const std::vector<ShellItemInfo*>& records);

    // The row being inserted now.
    void SetCurrent(size_t index) { current = index; }
    // The facts of that row when it is this record's; null otherwise.
    const ShellRowFact* DescriptionOf(const ShellItemInfo* record) const;
    const ItemStatus* StatusOf(const ShellItemInfo* record) const;

private:
    void Describe();
    bool IsCurrent(const ShellItemInfo* record) const {
        return record && current < rows.size() && records[current] == record;
    }

    std::vector<const ShellItemInfo*> records;
    std::vector<ShellRowFact> rows;
    std::vector<ItemStatus> statuses;
    size_t current = 0;
};
