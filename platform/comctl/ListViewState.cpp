// The list view's state: construction, what the model and the delegate read, the columns as
// header items, the batching of model changes, rows, columns, image lists, geometry and views.

#include "platform/comctl/ListViewState.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ListModel.h"
#include "platform/comctl/ListWidgets.h"
#include "platform/comctl/StableSort.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/ImageListQt.h"
#include "platform/win/WindowWidgets.h"

namespace {

constexpr int kDefaultColumnWidth = 100;
// Space above the icon in the large icon view, and to its left in the others.
constexpr int kIconMargin = 3;

// Copies what fits and terminates it, returning the length without the terminator: "Hello" into a
// buffer of 4 gives "Hel" and 3. Without a buffer nothing is written and the result is 0.
int CopyText(const ListCellText& text, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    const int count = std::min(static_cast<int>(text.size()), bufferLength - 1);
    text.CopyTo(buffer, static_cast<size_t>(count));
    buffer[count] = u'\0';
    return count;
}

std::u16string_view TextOf(LPCWSTR text) {
    // LPSTR_TEXTCALLBACKW is a marker, not an address of text, so it has to be caught before the
    // string view walks the pointer. Like null, it reads as empty text.
    if (!text || text == LPSTR_TEXTCALLBACKW)
        return {};
    return std::u16string_view(text);
}

COLORREF ColourRef(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

QSize IconSizeOf(HIMAGELIST list, QSize fallback) {
    const QSize size = list ? ImageListIconSize(list) : QSize();
    // A missing list, or one without a usable size, gives the fallback, so the views do not end up
    // with empty icons.
    return size.isValid() && !size.isEmpty() ? size : fallback;
}

} // namespace

ListViewState::ListViewState(HWND window, ListTreeView* tree, DWORD style)
    : window(window), style(style), keyboard(window), tree(tree) {
    model = new ListModel(this, tree);
    delegate = new ListDelegate(this, tree);
    tree->state = this;
    tree->setModel(model);
    tree->setItemDelegate(delegate);
    // Taken after setModel, because that call gives the view a new selection model; connections to
    // an earlier one would hear nothing.
    QItemSelectionModel* selection = tree->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, tree,
                     [tree](const QItemSelection& selected, const QItemSelection& deselected) {
                         // The state is looked up through the tree on each signal instead of being
                         // captured, so after Detach has cleared the pointer the signals do
                         // nothing.
                         if (tree->state)
                             tree->state->QtSelectionChanged(selected, deselected);
                     });
    QObject::connect(selection, &QItemSelectionModel::currentChanged, tree,
                     [tree](const QModelIndex& current, const QModelIndex& previous) {
                         if (tree->state)
                             tree->state->QtCurrentChanged(current, previous);
                     });
    // The style member already holds this value, so ApplyStyle sees no change of view here, but it
    // still sets up the views and makes the icon view if the style needs one.
    ApplyStyle(style);
}

ListViewState::~ListViewState() {
    // Guards stand on the stack of callers waiting for a notification to return. Clearing their
    // pointer is how those callers learn that they must not touch this object again.
    for (LifetimeGuard* guard = innermostGuard; guard; guard = guard->outer)
        guard->state = nullptr;
    // Image lists that the list does not share are its own.
    if (!(style & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST list : {normalImages, smallImages, stateImages})
            if (list)
                ImageList_Destroy(list);
    }
}

void ListViewState::Detach() {
    // A reset that was begun has to be ended before the model lets go, or Qt's views would be left
    // in the middle of it.
    if (resetPending) {
        QtSyncScope sync(*this);
        // Cleared before the reset ends, so that the model reports the live counts and no longer
        // the frozen ones.
        resetPending = false;
        model->Reset();
    }
    tree->state = nullptr;
    tree->overlay = nullptr;
    if (icons)
        icons->state = nullptr;
    delegate->state = nullptr;
    model->Detach();
}

// ---- Model access -------------------------------------------------------------------------

int ListViewState::ModelRowCount() const {
    // Until a pending reset ends, the views keep the count they had when it began. If 3 of 10 rows
    // are erased, this still says 10 while rows holds 7, and RowAt gives null for rows 7 to 9.
    return resetPending ? frozenRows : static_cast<int>(rows.size());
}

int ListViewState::ModelColumnCount() const {
    // At least one column is reported, so a list without columns can still show the text of
    // sub-item 0.
    return resetPending ? frozenColumns : std::max(1, static_cast<int>(columns.size()));
}

const ListRow* ListViewState::RowAt(int row) const {
    // The pointer leads into the row store, so look the row up again after anything that may
    // change the rows, such as a notification.
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[static_cast<size_t>(row)]
                                                              : nullptr;
}

const ListColumn* ListViewState::ColumnAt(int column) const {
    return column >= 0 && static_cast<size_t>(column) < columns.size()
               ? &columns[static_cast<size_t>(column)]
               : nullptr;
}

int ListViewState::SubItemOfColumn(int column) const {
    const ListColumn* shown = ColumnAt(column);
    // The single model column of a list without columns has no record and reads as sub-item 0.
    return shown ? shown->subItem : 0;
}

bool ListViewState::IconMode() const {
    return (style & LVS_TYPEMASK) != LVS_REPORT;
}

HIMAGELIST ListViewState::ShownImageList() const {
    return (style & LVS_TYPEMASK) == LVS_ICON ? normalImages : smallImages;
}

COLORREF ListViewState::BackColour() const {
    return ColourRef(tree->palette().color(QPalette::Base));
}

COLORREF ListViewState::TextColour() const {
    return ColourRef(tree->palette().color(QPalette::Text));
}

// ---- Header items: the columns ------------------------------------------------------------

int ListViewState::HeaderItemCount() const {
    return static_cast<int>(columns.size());
}

BOOL ListViewState::GetHeaderItem(int index, HDITEMW& item) const {
    const ListColumn* column = ColumnAt(index);
    if (!column)
        return FALSE;
    if (item.mask & HDI_TEXT)
        CopyWideText(column->title, item.pszText, item.cchTextMax);
    if (item.mask & HDI_WIDTH)
        item.cxy = column->width;
    // The string flag is not stored with the column: it is added on reading and masked off in
    // SetHeaderItem.
    if (item.mask & HDI_FORMAT)
        item.fmt = column->format | HDF_STRING;
    if (item.mask & HDI_LPARAM)
        item.lParam = column->headerParam;
    return TRUE;
}

BOOL ListViewState::SetHeaderItem(int index, const HDITEMW& item) {
    if (!ColumnAt(index))
        return FALSE;
    ListColumn& column = columns[static_cast<size_t>(index)];
    if (item.mask & HDI_LPARAM)
        column.headerParam = item.lParam;
    if (item.mask & HDI_WIDTH) {
        column.width = std::max(item.cxy, 0);
        ApplyColumnWidth(index);
    }
    bool alignmentChanged = false;
    if (item.mask & HDI_FORMAT) {
        const int format = item.fmt & ~HDF_STRING;
        // Only the justification bits count here. Going from left (0) to right (1) leaves 1 after
        // the exclusive or and the mask, while a change in another flag leaves 0.
        alignmentChanged = ((format ^ column.format) & HDF_JUSTIFYMASK) != 0;
        column.format = format;
    }
    if ((item.mask & HDI_TEXT) && item.pszText)
        column.title = item.pszText;
    // Alignment also affects the cells below the header, so the views reread everything. Other
    // changes concern the header alone, and a pending reset will pick them up without being told.
    if (alignmentChanged)
        ResetWith([] {});
    else if (!resetPending)
        model->HeadersChanged(index, index);
    return TRUE;
}

// Restates the header item as a list column, so that insertion through the header and through the
// list share the clamping, defaults and reset in InsertColumn.
int ListViewState::InsertHeaderItem(int index, const HDITEMW& item) {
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
    return InsertColumn(index, &column);
}

BOOL ListViewState::DeleteHeaderItem(int index) {
    return DeleteColumn(index);
}

void ListViewState::HeaderItemResized(int index, int width) {
    // Sections also change size when stored widths are applied or a reset rebuilds the header.
    // Recording those would overwrite the widths that AfterReset is about to put back.
    if (resizingSections || resetPending || !ColumnAt(index))
        return;
    columns[static_cast<size_t>(index)].width = width;
}

// ---- Batching ------------------------------------------------------------------------------

bool ListViewState::Batching() const {
    // Suspended redraw alone makes this true, before anything has changed. A pending reset keeps
    // it true until the flush, even if redraw is on again.
    return resetPending || IsRedrawSuspended(window);
}

// Call this before changing rows or columns: it freezes the counts that the views go on seeing.
// Later calls in the same batch do nothing, so the counts stay those from before the first change.
void ListViewState::EnsurePendingReset() {
    if (resetPending)
        return;
    frozenRows = static_cast<int>(rows.size());
    frozenColumns = std::max(1, static_cast<int>(columns.size()));
    QtSyncScope sync(*this);
    model->Resetting();
    resetPending = true;
}

// Queries that need the views' layout call this even while redraw is suspended; the next change
// then opens a new batch.
void ListViewState::FlushPendingReset() {
    if (!resetPending)
        return;
    {
        QtSyncScope sync(*this);
        resizingSections = true;
        // Lifted before the model ends its reset, because the views ask for the counts again
        // during that call and must get the live ones.
        resetPending = false;
        model->Reset();
        resizingSections = false;
    }
    AfterReset();
}

// Runs the change between the start and end of a model reset, or, when batching, under the pending
// one, whose flush informs the views later. An empty change makes the views reread columns that
// were already altered.
template <typename Change>
void ListViewState::ResetWith(Change change) {
    if (Batching()) {
        EnsurePendingReset();
        change();
        return;
    }
    {
        QtSyncScope sync(*this);
        resizingSections = true;
        model->Resetting();
        change();
        model->Reset();
        resizingSections = false;
    }
    AfterReset();
}

// A model reset makes Qt drop the selection and lay out the header sections anew, so widths, sort
// arrow and selection are put back from the state kept here.
void ListViewState::AfterReset() {
    QtSyncScope sync(*this);
    QHeaderView* header = tree->header();
    // Keeps HeaderItemResized from taking these programmatic sizes for the user's.
    resizingSections = true;
    for (size_t index = 0; index < columns.size(); ++index)
        header->resizeSection(static_cast<int>(index), columns[index].width);
    resizingSections = false;
    ShowHeaderSortIndicator(header, *this);
    SyncSelectionToQt();
}

void ListViewState::AllRowsChanged() {
    // A pending reset makes the views reread every row anyway, and an empty list has no last row
    // to name.
    if (resetPending || rows.empty())
        return;
    emit model->dataChanged(model->index(0, 0), model->index(static_cast<int>(rows.size()) - 1,
                                                             std::max(0, ModelColumnCount() - 1)));
}

void ListViewState::ApplyColumnWidth(int index) {
    // During a pending reset the width just stays in the column record, and AfterReset applies it.
    if (resetPending || !ColumnAt(index))
        return;
    resizingSections = true;
    tree->header()->resizeSection(index, columns[static_cast<size_t>(index)].width);
    resizingSections = false;
}

// ---- Rows -----------------------------------------------------------------------------------

void ListViewState::SetCellText(int row, int subItem, LPCWSTR text) {
    // The reset must be open before the text changes. Outside a batch the cells concerned are
    // announced one by one further down.
    if (Batching())
        EnsurePendingReset();
    rows.SetText(static_cast<size_t>(row), subItem, TextOf(text));
    if (resetPending)
        return;
    // Without columns the model still has its one column, which shows sub-item 0; texts of other
    // sub-items are stored but not visible.
    if (columns.empty()) {
        if (subItem == 0)
            model->CellChanged(row, 0);
        return;
    }
    // The loop does not stop at a match, since two columns may show the same sub-item and both
    // then need repainting.
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column].subItem == subItem)
            model->CellChanged(row, static_cast<int>(column));
}

LRESULT ListViewState::InsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0)
        return -1;
    // A position past the end appends: 50 in a list of 3 rows becomes 3. A negative one becomes 0.
    int position = std::clamp(item->iItem, 0, static_cast<int>(rows.size()));
    const std::u16string_view text = (item->mask & LVIF_TEXT) ? TextOf(item->pszText) : u"";
    const int image = (item->mask & LVIF_IMAGE) ? item->iImage : 0;
    const LPARAM param = (item->mask & LVIF_PARAM) ? item->lParam : 0;
    // Only state bits that the mask names are taken; the rest start cleared.
    const UINT state = (item->mask & LVIF_STATE) ? item->state & item->stateMask : 0;
    // One row has the focus; a single-selection list has one selected row. Only then can the
    // parent change the rows before this one goes in.
    if (state & (LVIS_FOCUSED | LVIS_SELECTED)) {
        const LifetimeGuard token(*this);
        if ((state & LVIS_FOCUSED) && !ClearOtherStates(-1, LVIS_FOCUSED))
            return -1;
        if ((state & LVIS_SELECTED) && (style & LVS_SINGLESEL) &&
            !ClearOtherStates(-1, LVIS_SELECTED))
            return -1;
        if (!Alive(token))
            return -1;
        // The parent may have removed rows while it was notified. A position of 5 with 3 rows left
        // becomes 3, still a valid place to insert.
        position = std::min(position, static_cast<int>(rows.size()));
    }
    const auto at = static_cast<size_t>(position);
    if (Batching()) {
        EnsurePendingReset();
        rows.Insert(at, param, image, state);
        if (!text.empty())
            rows.SetText(at, 0, text);
    } else {
        QtSyncScope sync(*this);
        model->RowsInserting(position, position);
        rows.Insert(at, param, image, state);
        // The text goes in before the insertion is announced as complete, so the views do not read
        // the new row without it.
        if (!text.empty())
            rows.SetText(at, 0, text);
        model->RowsInserted();
    }
    // The state went straight into the store without ChangeState, so the count is kept up here. It
    // has to match the rows with LVIS_SELECTED, because GetNextItem stops at once when it is 0.
    if (state & LVIS_SELECTED) {
        ++selectedCount;
        NoteSelected(at);
    }
    // Shown in Qt before the parent hears of the row, so a parent that reacts to the notification
    // finds the selection up to date.
    if (state & (LVIS_SELECTED | LVIS_FOCUSED))
        PushRowToQt(position, 0, state);
    const LifetimeGuard token(*this);
    NMLISTVIEW inserted{};
    inserted.iItem = position;
    inserted.lParam = param;
    SendNotification(window, LVN_INSERTITEM, &inserted.hdr);
    return Alive(token) ? position : -1;
}

BOOL ListViewState::SetItem(const LVITEMW* item) {
    if (!item || !RowAt(item->iItem) || item->iSubItem < 0)
        return FALSE;
    const int row = item->iItem;
    // Sub-item 0 is accepted even without columns. Others need an index below the column count:
    // with 3 columns, 2 passes and 3 is refused.
    if (item->iSubItem > 0 && item->iSubItem >= static_cast<int>(columns.size()))
        return FALSE;
    if (item->mask & LVIF_TEXT)
        SetCellText(row, item->iSubItem, item->pszText);
    // Item data, image and state belong to the whole row, so for any other sub-item only the text
    // is used.
    if (item->iSubItem != 0)
        return TRUE;
    ListRow& changed = rows[static_cast<size_t>(row)];
    if (item->mask & LVIF_PARAM)
        changed.param = item->lParam;
    if ((item->mask & LVIF_IMAGE) && changed.image != item->iImage) {
        if (Batching())
            EnsurePendingReset();
        changed.image = item->iImage;
        if (!resetPending)
            model->CellChanged(row, 0);
    }
    // State comes last because setting it notifies the parent, which may remove rows; the
    // reference to the row is not used after that.
    if (item->mask & LVIF_STATE) {
        LVITEMW state{};
        state.state = item->state;
        state.stateMask = item->stateMask;
        return SetItemState(row, &state);
    }
    return TRUE;
}

BOOL ListViewState::GetItem(LVITEMW* item) const {
    if (!item || !RowAt(item->iItem))
        return FALSE;
    const ListRow& row = rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        CopyText(row.texts.Text(item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    // Only the bits asked for in stateMask are returned.
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return TRUE;
}

BOOL ListViewState::SetItemText(int row, const LVITEMW* item) {
    if (!item || row < 0 || static_cast<size_t>(row) >= rows.size() || item->iSubItem < 0)
        return FALSE;
    if (item->iSubItem > 0 && item->iSubItem >= static_cast<int>(columns.size()))
        return FALSE;
    SetCellText(row, item->iSubItem, item->pszText);
    return TRUE;
}

int ListViewState::GetItemText(int row, LVITEMW* item) const {
    if (!item || !RowAt(row))
        return 0;
    return CopyText(rows[static_cast<size_t>(row)].texts.Text(item->iSubItem), item->pszText,
                    item->cchTextMax);
}

BOOL ListViewState::SetItemState(int row, const LVITEMW* item) {
    if (!item)
        return FALSE;
    UINT mask = item->stateMask;
    const UINT state = item->state;
    if (row == -1) {
        // Every row at once, announced once: no row takes the focus this way.
        if (state & mask & LVIS_FOCUSED)
            mask &= ~LVIS_FOCUSED;
        bool changed = false;
        for (ListRow& each : rows) {
            const UINT newState = (each.state & ~mask) | (state & mask);
            if (newState == each.state)
                continue;
            // The batch opens at the first row that really changes, so a call that alters nothing
            // causes no reset.
            if (!changed && Batching())
                EnsurePendingReset();
            changed = true;
            // Counted only when the bit flips, which keeps the total right when some rows already
            // had the wanted state.
            if ((newState ^ each.state) & LVIS_SELECTED)
                selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
            each.state = newState;
        }
        if (!changed)
            return TRUE;
        if (state & mask & LVIS_SELECTED)
            NoteSelected(0);
        SyncSelectionToQt();
        // The selection model does not carry these bits, so the rows have to be announced for a
        // repaint.
        if (mask & (LVIS_CUT | LVIS_OVERLAYMASK))
            AllRowsChanged();
        NotifyItemChanged(-1, 0, state & mask);
        return TRUE;
    }
    if (!RowAt(row))
        return FALSE;
    // The focus leaves the other rows before this one takes it. If the window goes on the way, the
    // method returns without touching a member.
    if ((state & mask & LVIS_FOCUSED) && !ClearOtherStates(row, LVIS_FOCUSED))
        return TRUE;
    if ((state & mask & LVIS_SELECTED) && (style & LVS_SINGLESEL) &&
        !ClearOtherStates(row, LVIS_SELECTED))
        return TRUE;
    // The notifications above may have removed the row; ChangeState checks the index itself and
    // then does nothing.
    ChangeState(row, state, mask, true);
    return TRUE;
}

int ListViewState::GetNextItem(int start, UINT flags) const {
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVIS_CUT | LVIS_DROPHILITED);
    // The search begins after the start row: -1 begins at 0, and 4 begins at 5.
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start) + 1;
    // All wanted bits must be set together. With none wanted every row matches, so this gives the
    // row following start, or -1 at the end.
    if (wanted != LVIS_SELECTED) {
        for (size_t row = from; row < rows.size(); ++row)
            if ((rows[row].state & wanted) == wanted)
                return static_cast<int>(row);
        return -1;
    }
    if (selectedCount == 0)
        return -1;
    // Owners ask for the first selected row again after each deletion; the scan starts where
    // the last one from the top ended, so a whole run of them walks the rows once.
    const size_t first = std::max(from, noSelectionBefore);
    size_t row = first;
    while (row < rows.size() && !(rows[row].state & LVIS_SELECTED))
        ++row;
    // The bound promises that no row before it is selected, so it may move only if the scan left
    // no gap. From 0 with row 7 the first selected, it becomes 7; a later search from 10 skips
    // rows 7 to 9 and must leave it alone.
    if (from <= noSelectionBefore)
        noSelectionBefore = row;
    return row < rows.size() ? static_cast<int>(row) : -1;
}

void ListViewState::RemoveRow(int row) {
    const bool selected = rows[static_cast<size_t>(row)].state & LVIS_SELECTED;
    // Owners delete rows one at a time (every selected row after a move, say). Each removal
    // told to the views costs them a pass over all rows, so the views learn of a run of
    // removals at once, when control returns to the event loop or a query needs their layout.
    EnsurePendingReset();
    rows.Erase(static_cast<size_t>(row));
    // Rows behind the removed one move up by one. With the bound at 7, removing row 3 puts the
    // first possible selected row at 6; removing row 7 itself changes nothing before the bound.
    if (static_cast<size_t>(row) < noSelectionBefore)
        --noSelectionBefore;
    if (selected)
        --selectedCount;
    ScheduleFlush();
}

void ListViewState::ScheduleFlush() {
    // One timer serves a whole run of removals. While redraw is suspended none is started, and the
    // reset stays pending.
    if (flushScheduled || IsRedrawSuspended(window))
        return;
    flushScheduled = true;
    // The tree is the timer's context, so Qt drops the call if the tree is destroyed first. The
    // state is fetched through it, since Detach may have cleared the pointer by then.
    QTimer::singleShot(0, tree, [tree = tree] {
        if (ListViewState* state = tree->state) {
            state->flushScheduled = false;
            // Redraw may have been suspended after the timer was set; the reset then stays
            // pending.
            if (!IsRedrawSuspended(state->window))
                state->FlushPendingReset();
        }
    });
}

BOOL ListViewState::DeleteItem(int row) {
    const ListRow* doomed = RowAt(row);
    if (!doomed)
        return FALSE;
    const LifetimeGuard token(*this);
    NMLISTVIEW deletion{};
    deletion.iItem = row;
    deletion.lParam = doomed->param;
    // Sent while the row still exists, so the parent can read its data and release what belongs to
    // it.
    SendNotification(window, LVN_DELETEITEM, &deletion.hdr);
    // The parent may have destroyed the window or removed rows itself, so the index is checked
    // again before the removal.
    if (!Alive(token) || !RowAt(row))
        return FALSE;
    RemoveRow(row);
    return TRUE;
}

BOOL ListViewState::DeleteAllItems() {
    const LifetimeGuard token(*this);
    NMLISTVIEW all{};
    all.iItem = -1;
    // A parent that answers TRUE takes the rows as gone without hearing of each one.
    const LRESULT withoutEach = SendNotification(window, LVN_DELETEALLITEMS, &all.hdr);
    if (!Alive(token))
        return FALSE;
    if (!withoutEach) {
        const size_t count = rows.size();
        // Rows stay in place during the loop, so the indices announced hold. Both limits matter:
        // rows that the parent adds meanwhile are not announced, and rows it removes are not read.
        for (size_t row = 0; row < count && row < rows.size(); ++row) {
            NMLISTVIEW deletion{};
            deletion.iItem = static_cast<int>(row);
            deletion.lParam = rows[row].param;
            SendNotification(window, LVN_DELETEITEM, &deletion.hdr);
            if (!Alive(token))
                return FALSE;
        }
    }
    // The selection count and the scan bound describe the rows, so they are cleared in the same
    // step.
    ResetWith([this] {
        rows.Clear();
        selectedCount = 0;
        noSelectionBefore = 0;
    });
    return TRUE;
}

BOOL ListViewState::SortItems(LPARAM sortData, PFNLVCOMPARE compare) {
    if (!compare)
        return FALSE;
    // Sorts keys, not rows: a comparison that throws leaves the rows as they were.
    std::vector<std::pair<LPARAM, uint32_t>> keys;
    keys.reserve(rows.size());
    // Each key pairs a row's item data, which the comparison receives, with the row's present
    // position.
    for (const ListRow& row : rows)
        keys.emplace_back(row.param, static_cast<uint32_t>(keys.size()));
    StableSort(keys, [compare, sortData](const auto& a, const auto& b) {
        return compare(a.first, b.first, sortData) < 0;
    });
    // The comparison is the parent's code and may add or remove rows. The saved positions would
    // then no longer fit, so the sort is given up.
    if (keys.size() != rows.size())
        return FALSE;
    // The second half of a key names the old row for a new position. Item data 30, 10, 20 sorted
    // ascending gives old positions 1, 2, 0, so the new first row is the old row 1.
    ResetWith([&] { rows.Reorder([&keys](size_t position) { return keys[position].second; }); });
    // The first selected row may now be anywhere, so the next search has to begin at the top. The
    // number of selected rows is unchanged.
    noSelectionBefore = 0;
    return TRUE;
}

// ---- Columns ------------------------------------------------------------------------------

int ListViewState::InsertColumn(int index, const LVCOLUMNW* info) {
    if (!info)
        return -1;
    index = std::clamp(index, 0, static_cast<int>(columns.size()));
    ListColumn column;
    column.width = kDefaultColumnWidth;
    // Used when the caller names no sub-item: the column shows the texts numbered like its
    // position.
    column.subItem = index;
    if (info->mask & LVCF_FMT)
        column.format = info->fmt & HDF_JUSTIFYMASK;
    if (info->mask & LVCF_WIDTH)
        column.width = std::max(info->cx, 0);
    if ((info->mask & LVCF_TEXT) && info->pszText)
        column.title = info->pszText;
    if (info->mask & LVCF_SUBITEM)
        column.subItem = std::max(info->iSubItem, 0);
    // Columns find their texts by subItem, not by position, so those shifted to the right keep
    // showing the same texts.
    ResetWith([&] { columns.insert(columns.begin() + index, std::move(column)); });
    return index;
}

BOOL ListViewState::DeleteColumn(int index) {
    if (!ColumnAt(index))
        return FALSE;
    // Only the column goes. The rows' texts stay stored under their sub-item numbers.
    ResetWith([&] { columns.erase(columns.begin() + index); });
    return TRUE;
}

BOOL ListViewState::GetColumn(int index, LVCOLUMNW* info) const {
    const ListColumn* column = ColumnAt(index);
    if (!info || !column)
        return FALSE;
    if (info->mask & LVCF_FMT)
        info->fmt = column->format & HDF_JUSTIFYMASK;
    if (info->mask & LVCF_WIDTH)
        info->cx = column->width;
    if (info->mask & LVCF_TEXT)
        CopyWideText(column->title, info->pszText, info->cchTextMax);
    if (info->mask & LVCF_SUBITEM)
        info->iSubItem = column->subItem;
    return TRUE;
}

BOOL ListViewState::SetColumn(int index, const LVCOLUMNW* info) {
    if (!info || !ColumnAt(index))
        return FALSE;
    ListColumn& column = columns[static_cast<size_t>(index)];
    bool layoutChanged = false;
    if (info->mask & LVCF_FMT) {
        // Only the justification bits are replaced, and flags set through the header stay.
        const int format = (column.format & ~HDF_JUSTIFYMASK) | (info->fmt & HDF_JUSTIFYMASK);
        layoutChanged = format != column.format;
        column.format = format;
    }
    if ((info->mask & LVCF_SUBITEM) && info->iSubItem != column.subItem) {
        column.subItem = std::max(info->iSubItem, 0);
        // The column now shows other texts, so its cells have to be reread as well as its header.
        layoutChanged = true;
    }
    if ((info->mask & LVCF_TEXT) && info->pszText)
        column.title = info->pszText;
    if (info->mask & LVCF_WIDTH) {
        column.width = std::max(info->cx, 0);
        ApplyColumnWidth(index);
    }
    if (layoutChanged)
        ResetWith([] {});
    else if (!resetPending)
        model->HeadersChanged(index, index);
    return TRUE;
}

int ListViewState::ColumnWidth(int index) const {
    const ListColumn* column = ColumnAt(index);
    return column ? column->width : 0;
}

BOOL ListViewState::SetColumnWidth(int index, int width) {
    if (!ColumnAt(index))
        return FALSE;
    // These two widths are negative markers and must be recognised before the clamp below, which
    // would turn them into 0.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        // The sizes are measured in the view, which shows the old rows until the pending reset
        // ends.
        FlushPendingReset();
        const int contents = tree->ContentWidthOfColumn(index);
        const int heading = tree->header()->sectionSizeHint(index);
        // With contents 80 wide and a heading of 95, LVSCW_AUTOSIZE gives 80 and
        // LVSCW_AUTOSIZE_USEHEADER gives 95.
        width = width == LVSCW_AUTOSIZE ? contents : std::max(contents, heading);
    }
    columns[static_cast<size_t>(index)].width = std::max(width, 0);
    ApplyColumnWidth(index);
    return TRUE;
}

// ---- Image lists --------------------------------------------------------------------------

HIMAGELIST ListViewState::SetImageList(int type, HIMAGELIST list) {
    HIMAGELIST* slot = type == LVSIL_NORMAL  ? &normalImages
                       : type == LVSIL_SMALL ? &smallImages
                       : type == LVSIL_STATE ? &stateImages
                                             : nullptr;
    if (!slot)
        return nullptr;
    // The previous list is handed back, not destroyed, so it is the caller's from here on. The
    // destructor deals only with the lists still in the slots.
    HIMAGELIST previous = std::exchange(*slot, list);
    ApplyIconSizes();
    AllRowsChanged();
    return previous;
}

HIMAGELIST ListViewState::ImageList(int type) const {
    return type == LVSIL_NORMAL  ? normalImages
           : type == LVSIL_SMALL ? smallImages
           : type == LVSIL_STATE ? stateImages
                                 : nullptr;
}

// The tree uses the small size in every mode, while the icon view changes with the style, so this
// must run after a change of style as well as of image list.
void ListViewState::ApplyIconSizes() {
    const QSize small = IconSizeOf(smallImages, QSize(16, 16));
    tree->setIconSize(small);
    if (icons)
        icons->setIconSize(
            (style & LVS_TYPEMASK) == LVS_ICON ? IconSizeOf(normalImages, QSize(32, 32)) : small);
}

// ---- Geometry -----------------------------------------------------------------------------

QAbstractItemView* ListViewState::ActiveView() const {
    // The icon view is kept once made, even in report mode, so its existence alone does not say
    // which view is showing.
    if (IconMode() && icons)
        return icons;
    return tree;
}

QPoint ListViewState::ClientToViewport(const QPoint& point) const {
    // Client coordinates are the tree's own. The viewport can lie further in, below the header for
    // instance, so points are shifted before the view is asked about them.
    return ActiveView()->viewport()->mapFrom(tree, point);
}

QRect ListViewState::ViewportToClient(const QRect& rect) const {
    return rect.translated(ActiveView()->viewport()->mapTo(tree, QPoint(0, 0)));
}

QRect ListViewState::IconRectOf(const QRect& cell) const {
    const QSize size = ActiveView()->iconSize();
    // Large icons are centred at the top of the cell: in a cell from 0 to 74 the centre is 37, so
    // a 32 pixel icon starts at 21. Otherwise the icon stands at the left and its area takes the
    // cell's full height.
    if ((style & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.center().x() - size.width() / 2, cell.top() + kIconMargin, size.width(),
                     size.height());
    return QRect(cell.left() + kIconMargin, cell.top(), size.width(), cell.height());
}

int ListViewState::HitTest(LVHITTESTINFO* info) {
    if (!info)
        return -1;
    // The view has to know the current rows before it is asked what lies at a point.
    FlushPendingReset();
    // The miss is filled in first, so every early return below leaves a complete answer.
    info->flags = LVHT_NOWHERE;
    info->iItem = -1;
    info->iSubItem = 0;
    QAbstractItemView* view = ActiveView();
    const QPoint point = ClientToViewport(QPoint(info->pt.x, info->pt.y));
    if (!view->viewport()->rect().contains(point))
        return -1;
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid() || !RowAt(index.row()))
        return -1;
    info->iItem = index.row();
    info->iSubItem = IconMode() ? 0 : SubItemOfColumn(index.column());
    // The icon belongs to the first column, so that cell is measured whichever column was hit; a
    // point in a later column counts as the label.
    const QRect cell = view->visualRect(IndexOf(index.row(), 0));
    info->flags = IconRectOf(cell).contains(point) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return index.row();
}

BOOL ListViewState::ItemRect(int row, RECT* rect) {
    if (!rect || !RowAt(row))
        return FALSE;
    FlushPendingReset();
    // The caller passes the wanted part in rect->left, which has to be read before the result
    // overwrites it.
    const int code = rect->left;
    QAbstractItemView* view = ActiveView();
    const QRect cell = view->visualRect(IndexOf(row, 0));
    if (cell.isNull())
        return FALSE;
    QRect bounds = cell;
    // In report mode the bounds span the cells of all columns; the icon views show a row as a
    // single cell.
    if (!IconMode())
        for (int column = 1; column < ModelColumnCount(); ++column)
            bounds |= view->visualRect(IndexOf(row, column));
    QRect result;
    const QRect icon = IconRectOf(cell);
    switch (code) {
    case LVIR_ICON:
        result = icon;
        break;
    case LVIR_LABEL:
        // The label is what the icon leaves: the space below it for large icons, the space to its
        // right otherwise. With the icon's right edge at 18 and the cell's at 99, it starts at 19
        // and is 81 wide.
        result =
            (style & LVS_TYPEMASK) == LVS_ICON
                ? QRect(cell.left(), icon.bottom() + 1, cell.width(), cell.bottom() - icon.bottom())
                : QRect(icon.right() + 1, cell.top(), cell.right() - icon.right(), cell.height());
        break;
    case LVIR_SELECTBOUNDS:
        result = cell;
        break;
    default:
        result = bounds;
        break;
    }
    // QRect's right and bottom lie inside the rectangle and RECT's just outside, hence the added
    // 1.
    const QRect client = ViewportToClient(result);
    *rect = {client.left(), client.top(), client.right() + 1, client.bottom() + 1};
    return TRUE;
}

BOOL ListViewState::EnsureVisible(int row) {
    if (!RowAt(row))
        return FALSE;
    // Without this the view might still hold the old number of rows and scroll by an outdated
    // layout.
    FlushPendingReset();
    ActiveView()->scrollTo(IndexOf(row, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

// ---- Style and views ----------------------------------------------------------------------

void ListViewState::ApplyStyle(DWORD newStyle) {
    // Compared before the member is overwritten, as the old type is lost afterwards.
    const bool viewChanged = ((style ^ newStyle) & LVS_TYPEMASK) != 0;
    style = newStyle;
    const DWORD type = style & LVS_TYPEMASK;
    // The icon view is made the first time a style needs it and then kept. It shares the tree's
    // model, delegate and selection model, so the selection carries over when the view changes.
    if (IconMode() && !icons) {
        icons = new ListIconView(tree);
        icons->state = this;
        icons->setModel(model);
        // Must follow setModel, which gives the view a selection model of its own.
        icons->setSelectionModel(tree->selectionModel());
        icons->setItemDelegate(delegate);
        icons->setFocusPolicy(tree->focusPolicy());
        icons->setGeometry(tree->rect());
        RouteInputThrough(window, icons);
        RouteInputThrough(window, icons->viewport());
        tree->overlay = icons;
    }
    if (icons) {
        if (IconMode()) {
            icons->setViewMode(type == LVS_ICON ? QListView::IconMode : QListView::ListMode);
            icons->setFlow(type == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
            icons->setMovement(QListView::Static);
            icons->setWrapping(true);
            icons->setWordWrap(type == LVS_ICON);
            // Read before the proxy is set, because hasFocus on a widget with a focus proxy
            // answers for the proxy.
            const bool hadFocus = tree->hasFocus();
            tree->setFocusProxy(icons);
            icons->show();
            icons->raise();
            if (hadFocus)
                icons->setFocus();
        } else {
            // Read before hiding, which takes the focus away. The proxy is also removed before the
            // tree is focused, or the focus would be passed on to the hidden view.
            const bool hadFocus = icons->hasFocus();
            tree->setFocusProxy(nullptr);
            icons->hide();
            if (hadFocus)
                tree->setFocus();
        }
    }
    const auto selectionMode = (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection;
    tree->setSelectionMode(selectionMode);
    const bool showSelectionAlways = (style & LVS_SHOWSELALWAYS) != 0;
    tree->SetShowSelectionAlways(showSelectionAlways);
    if (icons) {
        icons->setSelectionMode(selectionMode);
        icons->SetShowSelectionAlways(showSelectionAlways);
    }
    tree->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
    tree->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    // Runs after the new style is stored, since the type decides which image list sizes the icon
    // view.
    ApplyIconSizes();
    if (viewChanged)
        AllRowsChanged();
}

LRESULT ListViewState::SetView(DWORD view) {
    // The first four view numbers equal the LVS type bits (icon 0, report 1, small icon 2, list
    // 3), so they can go straight into the style. Tile view, 4, has no such bits and is refused.
    if (view > LV_VIEW_LIST)
        return -1;
    // Only the window's style is written here; the style member and the views change when
    // ApplyStyle runs with the new value.
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~LVS_TYPEMASK) | view));
    return 1;
}
