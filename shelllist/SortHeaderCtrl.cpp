/*
 * Keeps a map from column index to sort direction and mirrors it into the header items' format
 * bits, which Windows draws as arrows. SetSortMark changes the map and then has ShowSortMarks
 * rewrite the items whose format differs, while SortMarkOf answers from the map alone. The map is
 * the source: formats are never read back into it.
 */
#include "shelllist/SortHeaderCtrl.h"

const CRuntimeClass CSortHeaderCtrl::classCSortHeaderCtrl = {
    "CSortHeaderCtrl", &CHeaderCtrl::classCHeaderCtrl, nullptr};

CSortHeaderCtrl::CSortHeaderCtrl() = default;

CSortHeaderCtrl::~CSortHeaderCtrl() = default;

const CRuntimeClass* CSortHeaderCtrl::GetRuntimeClass() const {
    return &classCSortHeaderCtrl;
}

const MessageTable* CSortHeaderCtrl::GetMessageTable() const {
    static const MessageTable table =
        MessageTable::Of<CSortHeaderCtrl>(CHeaderCtrl::GetMessageTable());
    return &table;
}

void CSortHeaderCtrl::SetSortMark(int column, BOOL ascending, BOOL add) {
    if (column < 0) {
        sortMarks.clear();
        ShowSortMarks();
        return;
    }
    if (!(add && multipleSort))
        sortMarks.clear();
    sortMarks[column] = ascending ? 1 : -1;
    ShowSortMarks();
    if (IsWindow(windowHandle))
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int CSortHeaderCtrl::SortMarkOf(int column) const {
    const auto found = sortMarks.find(column);
    return found == sortMarks.end() ? 0 : found->second;
}

void CSortHeaderCtrl::ShowSortMarks() {
    const int count = GetItemCount();
    for (int index = 0; index < count; ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!GetItem(index, &item))
            continue;
        const int mark = SortMarkOf(index);
        // Both arrow bits go first, so a column that turns from ascending to descending does not
        // end up with both set.
        int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (mark > 0)
            format |= HDF_SORTUP;
        else if (mark < 0)
            format |= HDF_SORTDOWN;
        if (format == item.fmt)
            continue;
        item.fmt = format;
        SetItem(index, &item);
    }
}
