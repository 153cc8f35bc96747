/*
 * Keeps a list view's columns by index and translates them to and from the two records that
 * describe them, LVCOLUMNW on the list's side and HDITEMW on its header's side. Both records work
 * on the same stored column, so a title or width set through one is read back through the other.
 * An index out of range yields a fallback or false and changes nothing, except that Insert clamps
 * it. The Write calls raise flags in the caller's Change and do not clear them, so one Change can
 * gather several writes.
 */
#include "platform/comctl/ListColumnSet.h"

#include <algorithm>
#include <utility>

#include "platform/win/WideText.h"

namespace {

constexpr int kDefaultColumnWidth = 100;

} // namespace

// The pointer leads into the container, so Insert or Erase can leave it dangling.
const ListColumn* ListColumnSet::At(int index) const {
    return index >= 0 && index < Count() ? &columns[static_cast<size_t>(index)] : nullptr;
}

int ListColumnSet::SubItemOf(int index) const {
    const ListColumn* column = At(index);
    return column ? column->subItem : 0;
}

int ListColumnSet::WidthOf(int index) const {
    const ListColumn* column = At(index);
    return column ? column->width : 0;
}

// Starts from defaults and then applies the masked fields: at index 2, a record with cx -5 and no
// LVCF_SUBITEM gives width 0 and subitem 2.
ListColumn ListColumnSet::FromRecord(int index, const LVCOLUMNW& info) {
    ListColumn column;
    column.width = kDefaultColumnWidth;
    column.subItem = index;
    if (info.mask & LVCF_FMT)
        column.format = info.fmt & HDF_JUSTIFYMASK;
    if (info.mask & LVCF_WIDTH)
        column.width = std::max(info.cx, 0);
    if ((info.mask & LVCF_TEXT) && info.pszText)
        column.title = info.pszText;
    if (info.mask & LVCF_SUBITEM)
        column.subItem = std::max(info.iSubItem, 0);
    return column;
}

// The text pointer is borrowed, so the record must not outlive the item's buffer. Sort bits and
// lParam are not carried over.
LVCOLUMNW ListColumnSet::RecordOfHeaderItem(int index, const HDITEMW& item) {
    LVCOLUMNW column{};
    column.mask = LVCF_SUBITEM;
    column.iSubItem = index;
    if (item.mask & HDI_FORMAT) {
        column.mask |= LVCF_FMT;
        column.fmt = item.fmt & HDF_JUSTIFYMASK;
    }
    if (item.mask & HDI_WIDTH) {
        column.mask |= LVCF_WIDTH;
        column.cx = item.cxy;
    }
    if (item.mask & HDI_TEXT) {
        column.mask |= LVCF_TEXT;
        column.pszText = item.pszText;
    }
    return column;
}

int ListColumnSet::ClampedIndex(int index) const {
    // Count() itself is allowed and means append.
    return std::clamp(index, 0, Count());
}

void ListColumnSet::Insert(int index, ListColumn column) {
    columns.insert(columns.begin() + ClampedIndex(index), std::move(column));
}

// The other columns keep their subitems: after erasing column 1 of three with subitems 0, 1 and 2,
// the column now at index 1 still has subitem 2.
void ListColumnSet::Erase(int index) {
    if (At(index))
        columns.erase(columns.begin() + index);
}

void ListColumnSet::SetWidth(int index, int width) {
    if (At(index))
        columns[static_cast<size_t>(index)].width = std::max(width, 0);
}

bool ListColumnSet::Read(int index, LVCOLUMNW& info) const {
    const ListColumn* column = At(index);
    if (!column)
        return false;
    if (info.mask & LVCF_FMT)
        info.fmt = column->format & HDF_JUSTIFYMASK;
    if (info.mask & LVCF_WIDTH)
        info.cx = column->width;
    if (info.mask & LVCF_TEXT)
        CopyWideText(column->title, info.pszText, info.cchTextMax);
    if (info.mask & LVCF_SUBITEM)
        info.iSubItem = column->subItem;
    return true;
}

bool ListColumnSet::Read(int index, HDITEMW& item) const {
    const ListColumn* column = At(index);
    if (!column)
        return false;
    if (item.mask & HDI_TEXT)
        CopyWideText(column->title, item.pszText, item.cchTextMax);
    if (item.mask & HDI_WIDTH)
        item.cxy = column->width;
    // Write strips HDF_STRING before storing, so it is added back here.
    if (item.mask & HDI_FORMAT)
        item.fmt = column->format | HDF_STRING;
    if (item.mask & HDI_LPARAM)
        item.lParam = column->headerParam;
    return true;
}

bool ListColumnSet::Write(int index, const LVCOLUMNW& info, Change& change) {
    if (!At(index))
        return false;
    ListColumn& column = columns[static_cast<size_t>(index)];
    if (info.mask & LVCF_FMT) {
        // Replaces only the justification, since the stored format also holds the header's sort
        // bits: HDF_RIGHT | HDF_SORTUP written with HDF_LEFT becomes HDF_LEFT | HDF_SORTUP.
        const int format = (column.format & ~HDF_JUSTIFYMASK) | (info.fmt & HDF_JUSTIFYMASK);
        change.layout = change.layout || format != column.format;
        column.format = format;
    }
    if ((info.mask & LVCF_SUBITEM) && info.iSubItem != column.subItem) {
        column.subItem = std::max(info.iSubItem, 0);
        change.layout = true;
    }
    if ((info.mask & LVCF_TEXT) && info.pszText)
        column.title = info.pszText;
    if (info.mask & LVCF_WIDTH) {
        column.width = std::max(info.cx, 0);
        change.width = true;
    }
    return true;
}

bool ListColumnSet::Write(int index, const HDITEMW& item, Change& change) {
    if (!At(index))
        return false;
    ListColumn& column = columns[static_cast<size_t>(index)];
    if (item.mask & HDI_LPARAM)
        column.headerParam = item.lParam;
    if (item.mask & HDI_WIDTH) {
        column.width = std::max(item.cxy, 0);
        change.width = true;
    }
    if (item.mask & HDI_FORMAT) {
        const int format = item.fmt & ~HDF_STRING;
        // The XOR under the mask compares the justification alone, so a changed sort mark does not
        // ask for a new layout.
        change.layout = change.layout || ((format ^ column.format) & HDF_JUSTIFYMASK) != 0;
        column.format = format;
    }
    if ((item.mask & HDI_TEXT) && item.pszText)
        column.title = item.pszText;
    return true;
}
