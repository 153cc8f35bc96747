// The list-view control: messages on ListViewState, shown through ListTreeView (report view)
// and ListIconView (the icon views) over ListModel.

#include "platform/comctl/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlAccessibility.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ListModel.h"
#include "platform/comctl/ListViewState.h"
#include "platform/comctl/ListWidgets.h"
#include "platform/comctl/StableSort.h"
#include "platform/comctl/ViewSupport.h"
#include "platform/win/ImageListQt.h"
#include "platform/win/WindowWidgets.h"

namespace {

constexpr int kDefaultColumnWidth = 100;
constexpr int kIconMargin = 3;

int CopyText(std::u16string_view text, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    const int count = std::min(static_cast<int>(text.size()), bufferLength - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return count;
}

int CopyText(const ListCellText& text, LPWSTR buffer, int bufferLength) {
    if (!buffer || bufferLength <= 0)
        return 0;
    const int count = std::min(static_cast<int>(text.size()), bufferLength - 1);
    text.CopyTo(buffer, static_cast<size_t>(count));
    buffer[count] = u'\0';
    return count;
}

// Four units a step: a fill measures four short texts a row.
size_t LengthOf(const char16_t* text) {
    for (const char16_t* at = text;; at += 4) {
        if (!at[0])
            return static_cast<size_t>(at - text);
        if (!at[1])
            return static_cast<size_t>(at - text) + 1;
        if (!at[2])
            return static_cast<size_t>(at - text) + 2;
        if (!at[3])
            return static_cast<size_t>(at - text) + 3;
    }
}

std::u16string_view TextOf(LPCWSTR text) {
    if (!text || text == LPSTR_TEXTCALLBACKW)
        return {};
    return std::u16string_view(text, LengthOf(text));
}

COLORREF ColourRef(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

int IntOf(WPARAM wParam) {
    return static_cast<int>(static_cast<INT_PTR>(wParam));
}

QSize IconSizeOf(HIMAGELIST list, QSize fallback) {
    const QSize size = list ? ImageListIconSize(list) : QSize();
    return size.isValid() && !size.isEmpty() ? size : fallback;
}

} // namespace

class ListViewState::QtSyncScope {
public:
    explicit QtSyncScope(ListViewState& state) : state(state) { ++state.qtSyncDepth; }
    ~QtSyncScope() { --state.qtSyncDepth; }
    QtSyncScope(const QtSyncScope&) = delete;
    QtSyncScope& operator=(const QtSyncScope&) = delete;

private:
    ListViewState& state;
};

ListViewState::ListViewState(HWND window, ListTreeView* tree, DWORD style)
    : window(window), style(style), tree(tree) {
    model = new ListModel(this, tree);
    delegate = new ListDelegate(this, tree);
    tree->state = this;
    tree->setModel(model);
    tree->setItemDelegate(delegate);
    QItemSelectionModel* selection = tree->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, tree,
                     [tree](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (tree->state)
                             tree->state->QtSelectionChanged(selected, deselected);
                     });
    QObject::connect(selection, &QItemSelectionModel::currentChanged, tree,
                     [tree](const QModelIndex& current, const QModelIndex& previous) {
                         if (tree->state)
                             tree->state->QtCurrentChanged(current, previous);
                     });
    ApplyStyle(style);
}

ListViewState::~ListViewState() {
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
    if (resetPending) {
        QtSyncScope sync(*this);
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
    return resetPending ? frozenRows : static_cast<int>(rows.size());
}

int ListViewState::ModelColumnCount() const {
    return resetPending ? frozenColumns : std::max(1, static_cast<int>(columns.size()));
}

const ListRow* ListViewState::RowAt(int row) const {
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

// ---- Custom draw --------------------------------------------------------------------------

void ListViewState::BeginPaintPass(const QRect& area) {
    passRow = -1;
    paintAnswer = 0;
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.rc = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    draw.clrText = TextColour();
    draw.clrTextBk = BackColour();
    paintAnswer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
}

void ListViewState::EndPaintPass(const QRect& area) {
    const LRESULT answer = paintAnswer;
    passRow = -1;
    paintAnswer = 0;
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        draw.nmcd.rc = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
    }
}

ListCellLook ListViewState::CellLook(int row, int column, bool report) {
    ListCellLook look;
    const ListRow* shown = RowAt(row);
    if (!(paintAnswer & CDRF_NOTIFYITEMDRAW) || !shown)
        return look;
    const LifetimeGuard token(*this);
    const COLORREF defaultText = TextColour();
    const COLORREF defaultBack = BackColour();
    auto prepare = [&](NMLVCUSTOMDRAW& draw, DWORD stage) {
        draw.nmcd.dwDrawStage = stage;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        draw.nmcd.uItemState = ((shown->state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                               ((shown->state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        draw.nmcd.lItemlParam = shown->param;
    };
    if (row != passRow) {
        passRow = row;
        NMLVCUSTOMDRAW draw{};
        prepare(draw, CDDS_ITEMPREPAINT);
        draw.clrText = defaultText;
        draw.clrTextBk = defaultBack;
        itemAnswer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
        if (!Alive(token))
            return {true};
        itemText = draw.clrText;
        itemBack = draw.clrTextBk;
        shown = RowAt(row);
        if (!shown)
            return {true};
    }
    LRESULT answer = itemAnswer;
    COLORREF text = itemText;
    COLORREF back = itemBack;
    if (report && (itemAnswer & CDRF_NOTIFYSUBITEMDRAW)) {
        NMLVCUSTOMDRAW draw{};
        prepare(draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        draw.iSubItem = SubItemOfColumn(column);
        draw.clrText = itemText;
        draw.clrTextBk = itemBack;
        answer = SendNotification(window, NM_CUSTOMDRAW, &draw.nmcd.hdr);
        if (!Alive(token))
            return {true};
        text = draw.clrText;
        back = draw.clrTextBk;
    }
    auto custom = [](COLORREF colour, COLORREF standard) {
        return colour != CLR_DEFAULT && colour != CLR_NONE && colour != standard;
    };
    look.skip = (answer & CDRF_SKIPDEFAULT) != 0;
    look.customText = custom(text, defaultText);
    look.text = text;
    look.customBack = custom(back, defaultBack);
    look.back = back;
    return look;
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
        CopyText(column->title, item.pszText, item.cchTextMax);
    if (item.mask & HDI_WIDTH)
        item.cxy = column->width;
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
        alignmentChanged = ((format ^ column.format) & HDF_JUSTIFYMASK) != 0;
        column.format = format;
    }
    if ((item.mask & HDI_TEXT) && item.pszText)
        column.title = item.pszText;
    if (alignmentChanged)
        ResetWith([] {});
    else if (!resetPending)
        model->HeadersChanged(index, index);
    return TRUE;
}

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
    if (resizingSections || resetPending || !ColumnAt(index))
        return;
    columns[static_cast<size_t>(index)].width = width;
}

// ---- Batching ------------------------------------------------------------------------------

bool ListViewState::Batching() const {
    return resetPending || IsRedrawSuspended(window);
}

void ListViewState::EnsurePendingReset() {
    if (resetPending)
        return;
    frozenRows = static_cast<int>(rows.size());
    frozenColumns = std::max(1, static_cast<int>(columns.size()));
    QtSyncScope sync(*this);
    model->Resetting();
    resetPending = true;
}

void ListViewState::FlushPendingReset() {
    if (!resetPending)
        return;
    {
        QtSyncScope sync(*this);
        resizingSections = true;
        resetPending = false;
        model->Reset();
        resizingSections = false;
    }
    AfterReset();
}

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

void ListViewState::AfterReset() {
    QtSyncScope sync(*this);
    QHeaderView* header = tree->header();
    resizingSections = true;
    for (size_t index = 0; index < columns.size(); ++index)
        header->resizeSection(static_cast<int>(index), columns[index].width);
    resizingSections = false;
    ShowHeaderSortIndicator(header, *this);
    SyncSelectionToQt();
}

void ListViewState::AllRowsChanged() {
    if (resetPending || rows.empty())
        return;
    emit model->dataChanged(model->index(0, 0), model->index(static_cast<int>(rows.size()) - 1,
                                                             std::max(0, ModelColumnCount() - 1)));
}

void ListViewState::ApplyColumnWidth(int index) {
    if (resetPending || !ColumnAt(index))
        return;
    resizingSections = true;
    tree->header()->resizeSection(index, columns[static_cast<size_t>(index)].width);
    resizingSections = false;
}

// ---- Selection and focus ------------------------------------------------------------------

QModelIndex ListViewState::IndexOf(int row, int column) const {
    return model->index(row, column);
}

void ListViewState::SyncCurrentToQt() {
    if (resetPending)
        return;
    QtSyncScope sync(*this);
    QItemSelectionModel* selection = tree->selectionModel();
    const int focused = FocusedRow();
    if (focused >= 0)
        selection->setCurrentIndex(IndexOf(focused, 0), QItemSelectionModel::NoUpdate);
    else
        selection->clearCurrentIndex();
}

void ListViewState::SyncSelectionToQt() {
    if (resetPending)
        return;
    QtSyncScope sync(*this);
    QItemSelectionModel* selectionModel = tree->selectionModel();
    if (selectedCount == 0) {
        selectionModel->clearSelection();
    } else {
        // Each run of selected rows as one range of whole rows: widening the ranges to rows
        // (QItemSelectionModel::Rows) merges every range with all before it, which costs the
        // square of the runs when many rows are selected apart.
        QItemSelection selection;
        int runStart = -1;
        const int count = static_cast<int>(rows.size());
        const int lastColumn = std::max(0, ModelColumnCount() - 1);
        for (int row = 0; row <= count; ++row) {
            const bool selected =
                row < count && (rows[static_cast<size_t>(row)].state & LVIS_SELECTED);
            if (selected && runStart < 0)
                runStart = row;
            else if (!selected && runStart >= 0) {
                selection.select(IndexOf(runStart, 0), IndexOf(row - 1, lastColumn));
                runStart = -1;
            }
        }
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    SyncCurrentToQt();
}

void ListViewState::PushRowToQt(int row, UINT oldState, UINT newState) {
    if (resetPending)
        return;
    QtSyncScope sync(*this);
    const UINT changed = oldState ^ newState;
    QItemSelectionModel* selection = tree->selectionModel();
    if (changed & LVIS_SELECTED)
        selection->select(IndexOf(row, 0),
                          ((newState & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                      : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
    if (changed & LVIS_FOCUSED) {
        if (newState & LVIS_FOCUSED)
            selection->setCurrentIndex(IndexOf(row, 0), QItemSelectionModel::NoUpdate);
        else if (selection->currentIndex().row() == row)
            selection->clearCurrentIndex();
    }
    if (changed & (LVIS_CUT | LVIS_OVERLAYMASK))
        model->RowChanged(row);
}

int ListViewState::FocusedRow() const {
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].state & LVIS_FOCUSED)
            return static_cast<int>(row);
    return -1;
}

bool ListViewState::NotifyItemChanged(int row, UINT oldState, UINT newState) {
    const LifetimeGuard token(*this);
    NMLISTVIEW change{};
    change.iItem = row;
    change.uNewState = newState;
    change.uOldState = oldState;
    change.uChanged = LVIF_STATE;
    if (const ListRow* shown = RowAt(row))
        change.lParam = shown->param;
    SendNotification(window, LVN_ITEMCHANGED, &change.hdr);
    return Alive(token);
}

bool ListViewState::ChangeState(int row, UINT state, UINT mask, bool toQt) {
    if (!RowAt(row))
        return true;
    ListRow& changed = rows[static_cast<size_t>(row)];
    const UINT oldState = changed.state;
    const UINT newState = (oldState & ~mask) | (state & mask);
    if (oldState == newState)
        return true;
    if (Batching())
        EnsurePendingReset();
    changed.state = newState;
    if ((oldState ^ newState) & LVIS_SELECTED)
        selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
    if (newState & LVIS_SELECTED)
        NoteSelected(static_cast<size_t>(row));
    if (toQt)
        PushRowToQt(row, oldState, newState);
    return NotifyItemChanged(row, oldState, newState);
}

bool ListViewState::ClearOtherStates(int keep, UINT mask) {
    if ((mask & LVIS_SELECTED) && selectedCount == 0)
        mask &= ~LVIS_SELECTED;
    if (!mask)
        return true;
    const LifetimeGuard token(*this);
    for (size_t row = 0; row < rows.size(); ++row)
        if (static_cast<int>(row) != keep && (rows[row].state & mask)) {
            if (!ChangeState(static_cast<int>(row), 0, mask, true))
                return false;
        }
    return Alive(token);
}

void ListViewState::QtSelectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    if (qtSyncDepth > 0 || resetPending)
        return;
    ScopedQtDispatch dispatch;
    const LifetimeGuard token(*this);
    auto apply = [&](const QItemSelection& ranges, UINT state) {
        for (const QItemSelectionRange& range : ranges)
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (!Alive(token))
                    return false;
                if (!ChangeState(row, state, LVIS_SELECTED, false))
                    return false;
            }
        return true;
    };
    if (apply(deselected, 0))
        apply(selected, LVIS_SELECTED);
}

void ListViewState::QtCurrentChanged(const QModelIndex& current, const QModelIndex& /*previous*/) {
    if (qtSyncDepth > 0 || resetPending)
        return;
    ScopedQtDispatch dispatch;
    const int row = current.isValid() ? current.row() : -1;
    if (!ClearOtherStates(row, LVIS_FOCUSED))
        return;
    if (row >= 0)
        ChangeState(row, LVIS_FOCUSED, LVIS_FOCUSED, false);
}

// ---- Rows -----------------------------------------------------------------------------------

void ListViewState::SetCellText(int row, int subItem, LPCWSTR text) {
    if (Batching())
        EnsurePendingReset();
    rows.SetText(static_cast<size_t>(row), subItem, TextOf(text));
    if (resetPending)
        return;
    if (columns.empty()) {
        if (subItem == 0)
            model->CellChanged(row, 0);
        return;
    }
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column].subItem == subItem)
            model->CellChanged(row, static_cast<int>(column));
}

LRESULT ListViewState::InsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0)
        return -1;
    int position = std::clamp(item->iItem, 0, static_cast<int>(rows.size()));
    const std::u16string_view text = (item->mask & LVIF_TEXT) ? TextOf(item->pszText) : u"";
    const int image = (item->mask & LVIF_IMAGE) ? item->iImage : 0;
    const LPARAM param = (item->mask & LVIF_PARAM) ? item->lParam : 0;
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
        if (!text.empty())
            rows.SetText(at, 0, text);
        model->RowsInserted();
    }
    if (state & LVIS_SELECTED) {
        ++selectedCount;
        NoteSelected(at);
    }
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
    if (item->iSubItem > 0 && item->iSubItem >= static_cast<int>(columns.size()))
        return FALSE;
    if (item->mask & LVIF_TEXT)
        SetCellText(row, item->iSubItem, item->pszText);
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
            if (!changed && Batching())
                EnsurePendingReset();
            changed = true;
            if ((newState ^ each.state) & LVIS_SELECTED)
                selectedCount += (newState & LVIS_SELECTED) ? 1 : -1;
            each.state = newState;
        }
        if (!changed)
            return TRUE;
        if (state & mask & LVIS_SELECTED)
            NoteSelected(0);
        SyncSelectionToQt();
        if (mask & (LVIS_CUT | LVIS_OVERLAYMASK))
            AllRowsChanged();
        NotifyItemChanged(-1, 0, state & mask);
        return TRUE;
    }
    if (!RowAt(row))
        return FALSE;
    if ((state & mask & LVIS_FOCUSED) && !ClearOtherStates(row, LVIS_FOCUSED))
        return TRUE;
    if ((state & mask & LVIS_SELECTED) && (style & LVS_SINGLESEL) &&
        !ClearOtherStates(row, LVIS_SELECTED))
        return TRUE;
    ChangeState(row, state, mask, true);
    return TRUE;
}

int ListViewState::GetNextItem(int start, UINT flags) const {
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVIS_CUT | LVIS_DROPHILITED);
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start) + 1;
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
    if (static_cast<size_t>(row) < noSelectionBefore)
        --noSelectionBefore;
    if (selected)
        --selectedCount;
    ScheduleFlush();
}

void ListViewState::ScheduleFlush() {
    if (flushScheduled || IsRedrawSuspended(window))
        return;
    flushScheduled = true;
    QTimer::singleShot(0, tree, [tree = tree] {
        if (ListViewState* state = tree->state) {
            state->flushScheduled = false;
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
    SendNotification(window, LVN_DELETEITEM, &deletion.hdr);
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
        for (size_t row = 0; row < count && row < rows.size(); ++row) {
            NMLISTVIEW deletion{};
            deletion.iItem = static_cast<int>(row);
            deletion.lParam = rows[row].param;
            SendNotification(window, LVN_DELETEITEM, &deletion.hdr);
            if (!Alive(token))
                return FALSE;
        }
    }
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
    for (const ListRow& row : rows)
        keys.emplace_back(row.param, static_cast<uint32_t>(keys.size()));
    StableSort(keys, [compare, sortData](const auto& a, const auto& b) {
        return compare(a.first, b.first, sortData) < 0;
    });
    if (keys.size() != rows.size())
        return FALSE;
    ResetWith([&] { rows.Reorder([&keys](size_t position) { return keys[position].second; }); });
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
    column.subItem = index;
    if (info->mask & LVCF_FMT)
        column.format = info->fmt & HDF_JUSTIFYMASK;
    if (info->mask & LVCF_WIDTH)
        column.width = std::max(info->cx, 0);
    if ((info->mask & LVCF_TEXT) && info->pszText)
        column.title = info->pszText;
    if (info->mask & LVCF_SUBITEM)
        column.subItem = std::max(info->iSubItem, 0);
    ResetWith([&] { columns.insert(columns.begin() + index, std::move(column)); });
    return index;
}

BOOL ListViewState::DeleteColumn(int index) {
    if (!ColumnAt(index))
        return FALSE;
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
        CopyText(column->title, info->pszText, info->cchTextMax);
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
        const int format = (column.format & ~HDF_JUSTIFYMASK) | (info->fmt & HDF_JUSTIFYMASK);
        layoutChanged = format != column.format;
        column.format = format;
    }
    if ((info->mask & LVCF_SUBITEM) && info->iSubItem != column.subItem) {
        column.subItem = std::max(info->iSubItem, 0);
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
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        FlushPendingReset();
        const int contents = tree->ContentWidthOfColumn(index);
        const int heading = tree->header()->sectionSizeHint(index);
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

void ListViewState::ApplyIconSizes() {
    const QSize small = IconSizeOf(smallImages, QSize(16, 16));
    tree->setIconSize(small);
    if (icons)
        icons->setIconSize(
            (style & LVS_TYPEMASK) == LVS_ICON ? IconSizeOf(normalImages, QSize(32, 32)) : small);
}

// ---- Geometry -----------------------------------------------------------------------------

QAbstractItemView* ListViewState::ActiveView() const {
    if (IconMode() && icons)
        return icons;
    return tree;
}

QPoint ListViewState::ClientToViewport(const QPoint& point) const {
    return ActiveView()->viewport()->mapFrom(tree, point);
}

QRect ListViewState::ViewportToClient(const QRect& rect) const {
    return rect.translated(ActiveView()->viewport()->mapTo(tree, QPoint(0, 0)));
}

QRect ListViewState::IconRectOf(const QRect& cell) const {
    const QSize size = ActiveView()->iconSize();
    if ((style & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.center().x() - size.width() / 2, cell.top() + kIconMargin, size.width(),
                     size.height());
    return QRect(cell.left() + kIconMargin, cell.top(), size.width(), cell.height());
}

int ListViewState::HitTest(LVHITTESTINFO* info) {
    if (!info)
        return -1;
    FlushPendingReset();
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
    const QRect cell = view->visualRect(IndexOf(index.row(), 0));
    info->flags = IconRectOf(cell).contains(point) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return index.row();
}

BOOL ListViewState::ItemRect(int row, RECT* rect) {
    if (!rect || !RowAt(row))
        return FALSE;
    FlushPendingReset();
    const int code = rect->left;
    QAbstractItemView* view = ActiveView();
    const QRect cell = view->visualRect(IndexOf(row, 0));
    if (cell.isNull())
        return FALSE;
    QRect bounds = cell;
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
    const QRect client = ViewportToClient(result);
    *rect = {client.left(), client.top(), client.right() + 1, client.bottom() + 1};
    return TRUE;
}

BOOL ListViewState::EnsureVisible(int row) {
    if (!RowAt(row))
        return FALSE;
    FlushPendingReset();
    ActiveView()->scrollTo(IndexOf(row, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

// ---- Style and views ----------------------------------------------------------------------

void ListViewState::ApplyStyle(DWORD newStyle) {
    const bool viewChanged = ((style ^ newStyle) & LVS_TYPEMASK) != 0;
    style = newStyle;
    const DWORD type = style & LVS_TYPEMASK;
    if (IconMode() && !icons) {
        icons = new ListIconView(tree);
        icons->state = this;
        icons->setModel(model);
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
            const bool hadFocus = tree->hasFocus();
            tree->setFocusProxy(icons);
            icons->show();
            icons->raise();
            if (hadFocus)
                icons->setFocus();
        } else {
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
    ApplyIconSizes();
    if (viewChanged)
        AllRowsChanged();
}

LRESULT ListViewState::SetView(DWORD view) {
    if (view > LV_VIEW_LIST)
        return -1;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~LVS_TYPEMASK) | view));
    return 1;
}

// ---- Input --------------------------------------------------------------------------------

LRESULT ListViewState::SendActivation(UINT code, LPARAM point, WPARAM keys) {
    NMITEMACTIVATE activation{};
    LVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    activation.iItem = HitTest(&hit);
    activation.iSubItem = hit.iSubItem;
    activation.ptAction = hit.pt;
    if (const ListRow* row = RowAt(activation.iItem)) {
        activation.uNewState = row->state;
        activation.uOldState = row->state;
    }
    activation.uKeyFlags = ((keys & MK_SHIFT) ? LVKF_SHIFT : 0) |
                           ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) |
                           (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
    return SendNotification(window, code, &activation.hdr);
}

LRESULT ListViewState::KeyDown(WPARAM key, LPARAM lParam) {
    const LifetimeGuard token(*this);
    NMLVKEYDOWN keyDown{};
    keyDown.wVKey = static_cast<WORD>(key);
    SendNotification(window, LVN_KEYDOWN, &keyDown.hdr);
    if (!Alive(token))
        return 0;
    if (key == VK_RETURN) {
        NMHDR enter{};
        SendNotification(window, NM_RETURN, &enter);
        return 0;
    }
    return DefWindowProcW(window, WM_KEYDOWN, key, lParam);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT ListViewState::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A fill sends these for every row; they skip the long switch below.
    switch (message) {
    case LVM_SETITEMTEXTW:
        return SetItemText(IntOf(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTITEMW:
        return InsertItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(rows.size());
    default:
        return HandleOther(message, wParam, lParam);
    }
}

LRESULT ListViewState::HandleOther(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        headerWindow = CreateViewHeader(window, tree->header(), this);
        tree->RefreshGeometries();
        ApplyStyle(style);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_DESTROY:
        DeleteAllItems();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Enter opens the focused row, so the dialog must leave it to the list.
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        if (keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETREDRAW: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if (wParam)
            FlushPendingReset();
        return result;
    }
    case WM_STYLECHANGED:
        if (static_cast<int>(static_cast<INT_PTR>(wParam)) == GWL_STYLE && lParam)
            ApplyStyle(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYDOWN:
        return KeyDown(wParam, lParam);
    case WM_LBUTTONUP: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SendActivation(NM_CLICK, lParam, wParam);
        return result;
    }
    case WM_RBUTTONUP: {
        // A parent that answers NM_RCLICK has dealt with the click: no context menu.
        const LifetimeGuard token(*this);
        if (SendActivation(NM_RCLICK, lParam, wParam) || !Alive(token))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        SendActivation(message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, lParam, wParam);
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LifetimeGuard token(*this);
        NMHDR focus{};
        SendNotification(window, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &focus);
        return Alive(token) ? DefWindowProcW(window, message, wParam, lParam) : 0;
    }
    case WM_NOTIFY: {
        const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
        if (notice && notice->hwndFrom == headerWindow && notice->code == HDN_ITEMCLICKW) {
            if (!(style & LVS_NOSORTHEADER)) {
                NMLISTVIEW click{};
                click.iItem = -1;
                click.iSubItem = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
                SendNotification(window, LVN_COLUMNCLICK, &click.hdr);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case LVM_SETITEMW:
        return SetItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return GetItem(reinterpret_cast<LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
        return GetItemText(IntOf(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMSTATE:
        return SetItemState(IntOf(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE: {
        const ListRow* row = RowAt(IntOf(wParam));
        return row ? static_cast<LRESULT>(row->state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETNEXTITEM:
        return GetNextItem(IntOf(wParam), LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT:
        return selectedCount;
    case LVM_DELETEITEM:
        return DeleteItem(IntOf(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAllItems();
    case LVM_INSERTCOLUMNW:
        return InsertColumn(IntOf(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(IntOf(wParam));
    case LVM_GETCOLUMNW:
        return GetColumn(IntOf(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
        return SetColumn(IntOf(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(IntOf(wParam));
    case LVM_SETCOLUMNWIDTH:
        return SetColumnWidth(IntOf(wParam), static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(IsWindow(headerWindow) ? headerWindow : nullptr);
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(
            SetImageList(IntOf(wParam), reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(ImageList(IntOf(wParam)));
    case LVM_SORTITEMS:
        return SortItems(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(BackColour());
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(TextColour());
    case LVM_HITTEST:
        return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_GETITEMRECT:
        return ItemRect(IntOf(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(IntOf(wParam));
    case LVM_REDRAWITEMS:
        ActiveView()->viewport()->update();
        return TRUE;
    case LVM_GETTOPINDEX: {
        FlushPendingReset();
        const QModelIndex top = ActiveView()->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        FlushPendingReset();
        const int rowHeight = std::max(1, tree->sizeHintForRow(0));
        return std::max(1, ActiveView()->viewport()->height() / rowHeight);
    }
    case LVM_SETVIEW:
        return SetView(static_cast<DWORD>(wParam));
    case LVM_GETVIEW:
        return static_cast<LRESULT>(style & LVS_TYPEMASK);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

QWidget* MakeListView(HWND /*window*/, const CREATESTRUCTW& create, QWidget* parent) {
    auto* view = new ListTreeView(parent);
    ApplyBorder(view, static_cast<DWORD>(create.style), create.dwExStyle);
    SetControlAccessibleName(view, TextOfCreate(create));
    return view;
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = ControlStateOf<ListViewState>(window);
    if (message == WM_NCCREATE) {
        auto* tree = dynamic_cast<ListTreeView*>(WidgetOfWindow(window));
        if (!tree)
            return FALSE;
        RouteInputThrough(window, tree->viewport());
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* fresh = new ListViewState(window, tree, static_cast<DWORD>(create->style));
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(fresh));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        if (state) {
            SetWindowLongPtrW(window, 0, 0);
            state->Detach();
            delete state;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_SETTEXT)
        SetControlAccessibleName(WidgetOfWindow(window), TextOfMessage(lParam));
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
}

} // namespace

void RegisterListViewClass() {
    RegisterStandardClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, MakeListView);
}
