/*
 * Row changes keep two selection summaries in step: how many rows are selected, and a bound before
 * which none is. Next relies on both to answer a search for selected rows early, and itself moves
 * the bound on. Read and ReadText share one copy routine to fill a caller's record.
 */
#include "platform/comctl/ListItems.h"

#include <algorithm>

namespace {

// Cuts the text to leave room for the terminator, which the result doesn't count: 12 units into a
// buffer of 8 copy 7 and return 7.
int CopyText(const ListCellText& text, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    const int count = std::min(static_cast<int>(text.size()), bufferLength - 1);
    text.CopyTo(buffer, static_cast<size_t>(count));
    buffer[count] = u'\0';
    return count;
}

} // namespace

void ListItems::Insert(std::size_t at, LPARAM param, int image, UINT state,
                       std::u16string_view text) {
    rows.Insert(at, param, image, state);
    if (!text.empty())
        rows.SetText(at, 0, text);
    if (state & LVIS_SELECTED) {
        ++selectedCount;
        NoteSelected(at);
    }
}

void ListItems::Erase(std::size_t row) {
    // Read before the erase, since afterwards this index means the following row.
    const bool selected = rows[row].state & LVIS_SELECTED;
    rows.Erase(row);
    // The rows behind move up by one: with the bound at 5, erasing row 2 makes it 4, while erasing
    // row 5 leaves it.
    if (row < noSelectionBefore)
        --noSelectionBefore;
    if (selected)
        --selectedCount;
}

void ListItems::Clear() {
    rows.Clear();
    selectedCount = 0;
    noSelectionBefore = 0;
}

void ListItems::SetState(std::size_t row, UINT newState) {
    ListRow& changed = rows[row];
    if ((changed.state ^ newState) & LVIS_SELECTED)
        selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
    changed.state = newState;
    if (newState & LVIS_SELECTED)
        NoteSelected(row);
}

int ListItems::Next(int start, UINT flags) const {
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVIS_CUT | LVIS_DROPHILITED);
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start) + 1;
    // Other flags, or several together, need the plain scan; with no flags every row matches, so
    // the result is simply the next row.
    if (wanted != LVIS_SELECTED) {
        for (std::size_t row = from; row < rows.size(); ++row)
            if ((rows[row].state & wanted) == wanted)
                return static_cast<int>(row);
        return -1;
    }
    if (selectedCount == 0)
        return -1;
    // Owners ask for the first selected row again after each deletion; the scan starts where
    // the last one from the top ended, so a whole run of them walks the rows once.
    const std::size_t first = std::max(from, noSelectionBefore);
    std::size_t row = first;
    while (row < rows.size() && !(rows[row].state & LVIS_SELECTED))
        ++row;
    // Only a scan that began at the bound may move it. With the bound at 3 and start 9, rows 3 to
    // 9 were not looked at and may be selected.
    if (from <= noSelectionBefore)
        noSelectionBefore = row;
    return row < rows.size() ? static_cast<int>(row) : -1;
}

int ListItems::FocusedRow() const {
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].state & LVIS_FOCUSED)
            return static_cast<int>(row);
    return -1;
}

bool ListItems::Read(LVITEMW& item) const {
    const ListRow* row = At(item.iItem);
    if (!row)
        return false;
    if (item.mask & LVIF_TEXT)
        CopyText(row->texts.Text(item.iSubItem), item.pszText, item.cchTextMax);
    if (item.mask & LVIF_IMAGE)
        item.iImage = row->image;
    if (item.mask & LVIF_PARAM)
        item.lParam = row->param;
    if (item.mask & LVIF_STATE)
        item.state = row->state & item.stateMask;
    return true;
}

int ListItems::ReadText(int row, LVITEMW& item) const {
    const ListRow* shown = At(row);
    return shown ? CopyText(shown->texts.Text(item.iSubItem), item.pszText, item.cchTextMax) : 0;
}
