#pragma once
// Internal to platform/comctl: a list view's columns as plain data, and their reading and writing
// through the column (LVCOLUMNW) and header (HDITEMW) records. A column shows one sub-item;
// without columns the model still shows one, the rows' first sub-item. The set knows nothing of
// the views: its callers tell the model and the header what changed.

#include <string>
#include <vector>

#include "platform/comctl/ViewRecords.h"

struct ListColumn {
    std::u16string title;
    int format = HDF_LEFT; // header format: justification and the sort arrow
    int width = 100;
    int subItem = 0;
    LPARAM headerParam = 0;
};

class ListColumnSet {
public:
    // What a write through a record changed, so the caller knows whom to tell.
    struct Change {
        bool width = false;
        // The alignment or the sub-item: the cells show otherwise.
        bool layout = false;
    };

    int Count() const { return static_cast<int>(columns.size()); }
    // The model's column count: at least the one that shows the first sub-item.
    int ShownCount() const { return columns.empty() ? 1 : Count(); }
    // Null out of range.
    const ListColumn* At(int index) const;
    // The sub-item a column shows; 0 out of range.
    int SubItemOf(int index) const;
    int WidthOf(int index) const;

    // A column as an LVM_INSERTCOLUMNW record describes it, for the given (clamped) index.
    static ListColumn FromRecord(int index, const LVCOLUMNW& info);
    // The column record an HDM_INSERTITEMW record stands for.
    static LVCOLUMNW RecordOfHeaderItem(int index, const HDITEMW& item);
    // The index is clamped to [0, Count()].
    int ClampedIndex(int index) const;
    void Insert(int index, ListColumn column);
    void Erase(int index);
    void SetWidth(int index, int width);

    // False out of range; the masks say which fields are read or written.
    bool Read(int index, LVCOLUMNW& info) const;
    bool Read(int index, HDITEMW& item) const;
    bool Write(int index, const LVCOLUMNW& info, Change& change);
    bool Write(int index, const HDITEMW& item, Change& change);

private:
    std::vector<ListColumn> columns;
};
