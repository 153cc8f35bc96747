// The list view's control: construction, what the model and the delegate read, the columns as
// header items, rows, columns, image lists, geometry and views.

#include "platform/comctl/ListViewControl.h"

#include <QHeaderView>
#include <QItemSelectionModel>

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

// Pixels between the cell's edge and the icon: above it in the large icon view, left of it in the
// others. Hit testing and item rectangles both take it from IconRectOf.
constexpr int kIconMargin = 3;

// LPSTR_TEXTCALLBACKW is a marker and not the address of a string, so it must not be read; like
// null it gives empty text. The result points into the caller's buffer and holds only as long as
// that does.
std::u16string_view TextOf(LPCWSTR text) {
    if (!text || text == LPSTR_TEXTCALLBACKW)
        return {};
    return std::u16string_view(text);
}

COLORREF ColourRef(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

// A missing list, or one without a usable size, gives the fallback, so the views are not given an
// empty icon size.
QSize IconSizeOf(HIMAGELIST list, QSize fallback) {
    const QSize size = list ? ImageListIconSize(list) : QSize();
    return size.isValid() && !size.isEmpty() ? size : fallback;
}

} // namespace

ListViewControl::ListViewControl(HWND window, ListTreeView* tree, DWORD style)
    : window(window), style(style), keyboard(window), tree(tree) {
    model = new ListModel(this, tree);
    batch = std::make_unique<ListResetBatch>(window, *model,
                                             static_cast<ListResetBatch::Client&>(*this));
    delegate = new ListDelegate(this, tree);
    tree->control = this;
    tree->setModel(model);
    tree->setItemDelegate(delegate);
    // Qt makes the selection model in setModel, so it can be fetched and bound to the sync only
    // after that call.
    QItemSelectionModel* qtSelection = tree->selectionModel();
    selection = std::make_unique<ListSelectionSync>(*model, *qtSelection);
    // The handlers capture the tree and not the control. They look the control up at each signal,
    // so once Detach has cleared the pointer they do nothing.
    QObject::connect(qtSelection, &QItemSelectionModel::selectionChanged, tree,
                     [tree](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (tree->control)
                             tree->control->QtSelectionChanged(selected, deselected);
                     });
    QObject::connect(qtSelection, &QItemSelectionModel::currentChanged, tree,
                     [tree](const QModelIndex& current, const QModelIndex& previous) {
                         if (tree->control)
                             tree->control->QtCurrentChanged(current, previous);
                     });
    // The style equals the member already set, so no change of view is announced; the call sets up
    // the view modes and makes the icon view if the style needs one.
    ApplyStyle(style);
}

ListViewControl::~ListViewControl() {
    // Tells every guard still on the stack that the control is gone; a method waiting for a notice
    // to return then sees Alive as false and leaves.
    for (LifetimeGuard* guard = innermostGuard; guard; guard = guard->outer)
        guard->control = nullptr;
    // Image lists that the list does not share are its own.
    if (!(style & LVS_SHAREIMAGELISTS)) {
        // An image list slot may be empty, so each is tested.
        for (HIMAGELIST list : {normalImages, smallImages, stateImages})
            if (list)
                ImageList_Destroy(list);
    }
}

// Must run before the control is deleted: the tree, the icon view and the delegate hold plain
// pointers to it. The open batch is abandoned first, so it does not come back to the control.
void ListViewControl::Detach() {
    batch->Abandon();
    tree->control = nullptr;
    tree->overlay = nullptr;
    if (icons)
        icons->control = nullptr;
    delegate->control = nullptr;
    model->Detach();
}

// ---- Model access -------------------------------------------------------------------------

bool ListViewControl::IconMode() const {
    // Large icons, small icons and the list view all count as icon mode; only the report view does
    // not.
    return (style & LVS_TYPEMASK) != LVS_REPORT;
}

HIMAGELIST ListViewControl::ShownImageList() const {
    // Only the large icon view uses the normal images; report, small icon and list views share the
    // small ones.
    return (style & LVS_TYPEMASK) == LVS_ICON ? normalImages : smallImages;
}

COLORREF ListViewControl::BackColour() const {
    return ColourRef(tree->palette().color(QPalette::Base));
}

COLORREF ListViewControl::TextColour() const {
    return ColourRef(tree->palette().color(QPalette::Text));
}

// ---- Header items: the columns ------------------------------------------------------------

int ListViewControl::HeaderItemCount() const {
    return columns.Count();
}

BOOL ListViewControl::GetHeaderItem(int index, HDITEMW& item) const {
    return columns.Read(index, item);
}

BOOL ListViewControl::SetHeaderItem(int index, const HDITEMW& item) {
    // Write reports which parts really differ, and ColumnChanged picks the cheapest way to show
    // them.
    ListColumnSet::Change change;
    if (!columns.Write(index, item, change))
        return FALSE;
    ColumnChanged(index, change);
    return TRUE;
}

int ListViewControl::InsertHeaderItem(int index, const HDITEMW& item) {
    // Turned into a column record so that a header insertion takes the same path, with its index
    // clamping and reset, as a column insertion.
    const LVCOLUMNW column = ListColumnSet::RecordOfHeaderItem(index, item);
    return InsertColumn(index, &column);
}

BOOL ListViewControl::DeleteHeaderItem(int index) {
    return DeleteColumn(index);
}

void ListViewControl::HeaderItemResized(int index, int width) {
    // Only a resize made from outside is stored. Sizes that the control sets itself, or that the
    // header takes on during a reset, must not overwrite the kept widths.
    if (resizingSections || batch->Open())
        return;
    columns.SetWidth(index, width);
}

// ---- Batching ------------------------------------------------------------------------------

void ListViewControl::EnterModelReset() {
    // Must be paired with LeaveModelReset. What the selection model and the header signal between
    // the two is a result of the reset and not the user's doing.
    selection->BeginEcho();
    resizingSections = true;
}

void ListViewControl::LeaveModelReset() {
    resizingSections = false;
    selection->EndEcho();
}

void ListViewControl::ModelResetTaken() {
    const ListSelectionSync::Echo echo(*selection);
    // A reset makes the header lay out its sections anew, so the stored widths are put back, with
    // the flag set to keep them from being written back as user resizes.
    QHeaderView* header = tree->header();
    resizingSections = true;
    for (int index = 0; index < columns.Count(); ++index)
        header->resizeSection(index, columns.WidthOf(index));
    resizingSections = false;
    ShowHeaderSortIndicator(header, *this);
    // Qt drops its selection and current index on a reset; both are rebuilt from the rows' state
    // bits.
    SyncSelectionToQt();
}

void ListViewControl::AllRowsChanged() {
    // An open batch shows all rows anew when it ends, and an empty list has no valid index range
    // to announce.
    if (batch->Open() || items.empty())
        return;
    emit model->dataChanged(model->index(0, 0),
                            model->index(items.Count() - 1, std::max(0, ModelColumnCount() - 1)));
}

void ListViewControl::ColumnChanged(int index, ListColumnSet::Change change) {
    // A width goes straight to the header section. A change of layout needs a full reset, whose
    // action is empty because the column was already written. Anything else only refreshes the
    // heading.
    if (change.width)
        ApplyColumnWidth(index);
    if (change.layout)
        batch->ResetWith([] {});
    else if (!batch->Open())
        model->HeadersChanged(index, index);
}

void ListViewControl::ApplyColumnWidth(int index) {
    // While a batch is open the width stays in the column record; ModelResetTaken applies it at
    // the end.
    if (batch->Open() || !ColumnAt(index))
        return;
    resizingSections = true;
    tree->header()->resizeSection(index, columns.WidthOf(index));
    resizingSections = false;
}

// ---- Rows -----------------------------------------------------------------------------------

void ListViewControl::SetCellText(int row, int subItem, LPCWSTR text) {
    // The batch has to be open before the text changes. Once it is, the single cells need no
    // signal of their own.
    if (batch->Batching())
        batch->Begin();
    items.SetText(static_cast<size_t>(row), subItem, TextOf(text));
    if (batch->Open())
        return;
    // Without columns only sub-item 0 has a cell to refresh, in column 0.
    if (columns.Count() == 0) {
        if (subItem == 0)
            model->CellChanged(row, 0);
        return;
    }
    // Columns name the sub-item they show, so more than one may show this text and each match is
    // refreshed.
    for (int column = 0; column < columns.Count(); ++column)
        if (columns.SubItemOf(column) == subItem)
            model->CellChanged(row, column);
}

LRESULT ListViewControl::InsertItem(const LVITEMW* item) {
    // An insertion makes a whole row; sub-item texts are set afterwards on the existing row.
    if (!item || item->iSubItem != 0)
        return -1;
    // An index past the end appends and a negative one goes to the front: with 3 rows, 1000
    // becomes 3.
    int position = std::clamp(item->iItem, 0, items.Count());
    const std::u16string_view text = (item->mask & LVIF_TEXT) ? TextOf(item->pszText) : u"";
    const int image = (item->mask & LVIF_IMAGE) ? item->iImage : 0;
    const LPARAM param = (item->mask & LVIF_PARAM) ? item->lParam : 0;
    // Only the bits named in the mask count; the others start as zero.
    const UINT state = (item->mask & LVIF_STATE) ? item->state & item->stateMask : 0;
    // One row has the focus; a single-selection list has one selected row. Only then can the
    // parent change the rows before this one goes in.
    if (state & (LVIS_FOCUSED | LVIS_SELECTED)) {
        const LifetimeGuard token(*this);
        // Row -1 spares no row, as the new one does not exist yet. If clearing fails, the
        // insertion is given up with -1.
        if ((state & LVIS_FOCUSED) && !ClearOtherStates(-1, LVIS_FOCUSED))
            return -1;
        if ((state & LVIS_SELECTED) && (style & LVS_SINGLESEL) &&
            !ClearOtherStates(-1, LVIS_SELECTED))
            return -1;
        if (!Alive(token))
            return -1;
        // The parent may have deleted rows during the notices: a position of 5 in a list now 3
        // rows long becomes 3.
        position = std::min(position, items.Count());
    }
    const auto at = static_cast<size_t>(position);
    // Inside a batch the row just goes into the items and the views hear of it at the end.
    // Otherwise the model must announce the insertion before the data changes and close it
    // afterwards, as Qt requires, or the views' indexes would no longer fit the rows.
    if (batch->Batching()) {
        batch->Begin();
        items.Insert(at, param, image, state, text);
    } else {
        // Qt shifts its selection when rows go in; signals from that are not user input.
        const ListSelectionSync::Echo echo(*selection);
        model->RowsInserting(position, position);
        items.Insert(at, param, image, state, text);
        model->RowsInserted();
    }
    // The old state is given as 0, so each set bit counts as a change and reaches Qt.
    if (state & (LVIS_SELECTED | LVIS_FOCUSED))
        PushRowToQt(position, 0, state);
    // The row is complete before the parent hears of it, so its handler can already query or
    // change it. If it destroys the list, the answer is -1.
    const LifetimeGuard token(*this);
    NMLISTVIEW inserted{};
    inserted.iItem = position;
    inserted.lParam = param;
    SendNotification(window, LVN_INSERTITEM, &inserted.hdr);
    return Alive(token) ? position : -1;
}

BOOL ListViewControl::SetItem(const LVITEMW* item) {
    if (!item || !RowAt(item->iItem) || item->iSubItem < 0)
        return FALSE;
    const int row = item->iItem;
    // Sub-item 0 works even without columns; a higher one needs that many columns, so with 3
    // columns 1 and 2 are accepted.
    if (item->iSubItem > 0 && item->iSubItem >= columns.Count())
        return FALSE;
    if (item->mask & LVIF_TEXT)
        SetCellText(row, item->iSubItem, item->pszText);
    // Item data, image and state belong to the row as a whole, so for a sub-item only the text is
    // taken.
    if (item->iSubItem != 0)
        return TRUE;
    const auto at = static_cast<size_t>(row);
    // Item data is not drawn, so it needs neither a batch nor a signal.
    if (item->mask & LVIF_PARAM)
        items.SetParam(at, item->lParam);
    // Setting the image a row already has costs neither a batch nor a repaint.
    if ((item->mask & LVIF_IMAGE) && items[at].image != item->iImage) {
        if (batch->Batching())
            batch->Begin();
        items.SetImage(at, item->iImage);
        if (!batch->Open())
            model->CellChanged(row, 0);
    }
    // State comes last because changing it can run the parent's code, after which the row may be
    // gone.
    if (item->mask & LVIF_STATE) {
        LVITEMW state{};
        state.state = item->state;
        state.stateMask = item->stateMask;
        return SetItemState(row, &state);
    }
    return TRUE;
}

BOOL ListViewControl::SetItemText(int row, const LVITEMW* item) {
    if (!item || !RowAt(row) || item->iSubItem < 0)
        return FALSE;
    if (item->iSubItem > 0 && item->iSubItem >= columns.Count())
        return FALSE;
    SetCellText(row, item->iSubItem, item->pszText);
    return TRUE;
}

BOOL ListViewControl::SetItemState(int row, const LVITEMW* item) {
    if (!item)
        return FALSE;
    UINT mask = item->stateMask;
    const UINT state = item->state;
    // The focus bit leaves the mask only when the call would set it; clearing the focus from all
    // rows still works. A call that sets focus and selection together just selects.
    if (row == -1) {
        // Every row at once, announced once: no row takes the focus this way.
        if (state & mask & LVIS_FOCUSED)
            mask &= ~LVIS_FOCUSED;
        const bool changed = items.SetEveryState(state, mask, [this] {
            if (batch->Batching())
                batch->Begin();
        });
        // When no row's bits differ, the parent gets no notice.
        if (!changed)
            return TRUE;
        SyncSelectionToQt();
        // Cut and overlay bits change how rows are drawn but are not part of Qt's selection, so
        // the cells must be refreshed separately.
        if (mask & (LVIS_CUT | LVIS_OVERLAYMASK))
            AllRowsChanged();
        NotifyItemChanged(-1, 0, state & mask);
        return TRUE;
    }
    if (!RowAt(row))
        return FALSE;
    // Other rows lose the focus before this one gains it, so there are never two at a time. When
    // that fails the row is left alone, though the message still answers TRUE. Selection in a
    // single-selection list follows the same rule.
    if ((state & mask & LVIS_FOCUSED) && !ClearOtherStates(row, LVIS_FOCUSED))
        return TRUE;
    if ((state & mask & LVIS_SELECTED) && (style & LVS_SINGLESEL) &&
        !ClearOtherStates(row, LVIS_SELECTED))
        return TRUE;
    ChangeState(row, state, mask, true);
    return TRUE;
}

void ListViewControl::RemoveRow(int row) {
    // Owners delete rows one at a time (every selected row after a move, say). Each removal
    // told to the views costs them a pass over all rows, so the views learn of a run of
    // removals at once, when control returns to the event loop or a query needs their layout.
    batch->Begin();
    items.Erase(static_cast<size_t>(row));
    batch->EndSoon();
}

BOOL ListViewControl::DeleteItem(int row) {
    const ListRow* doomed = RowAt(row);
    if (!doomed)
        return FALSE;
    // The row pointer is read only before the notice, since the parent may change the rows while
    // handling it. Afterwards the index is checked again instead.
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

BOOL ListViewControl::DeleteAllItems() {
    const LifetimeGuard token(*this);
    NMLISTVIEW all{};
    all.iItem = -1;
    // A parent that answers TRUE takes the rows as gone without hearing of each one.
    const LRESULT withoutEach = SendNotification(window, LVN_DELETEALLITEMS, &all.hdr);
    if (!Alive(token))
        return FALSE;
    if (!withoutEach) {
        // The parent can add or delete rows in its handler. The starting count keeps added rows
        // from prolonging the loop, and the size read at each step stops it early: if 10 rows
        // shrink to 4, it ends before row 4.
        const size_t count = items.size();
        for (size_t row = 0; row < count && row < items.size(); ++row) {
            NMLISTVIEW deletion{};
            deletion.iItem = static_cast<int>(row);
            deletion.lParam = items[row].param;
            SendNotification(window, LVN_DELETEITEM, &deletion.hdr);
            if (!Alive(token))
                return FALSE;
        }
    }
    // The rows stay readable during all the notices and are cleared only here, inside the reset.
    batch->ResetWith([this] { items.Clear(); });
    return TRUE;
}

BOOL ListViewControl::SortItems(LPARAM sortData, PFNLVCOMPARE compare) {
    if (!compare)
        return FALSE;
    // Sorts keys, not rows: a comparison that throws leaves the rows as they were.
    std::vector<std::pair<LPARAM, uint32_t>> keys;
    keys.reserve(items.size());
    // Each key pairs the item data with the row's present position, which is the number of keys
    // gathered so far.
    for (const ListRow& row : items.Rows())
        keys.emplace_back(row.param, static_cast<uint32_t>(keys.size()));
    StableSort(keys, [compare, sortData](const auto& a, const auto& b) {
        // The parent's function compares item data and not row indexes; a negative answer puts the
        // first before the second.
        return compare(a.first, b.first, sortData) < 0;
    });
    // The comparison is the parent's code and may add or delete rows. The gathered order would
    // then not fit, so the rows are left as they are.
    if (keys.size() != items.size())
        return FALSE;
    // For each new position the key tells which old row goes there: item data 30, 10, 20 sorted
    // upwards gives the old positions 1, 2, 0, so old row 1 comes first.
    batch->ResetWith(
        [&] { items.Reorder([&keys](size_t position) { return keys[position].second; }); });
    return TRUE;
}

// ---- Columns ------------------------------------------------------------------------------

int ListViewControl::InsertColumn(int index, const LVCOLUMNW* info) {
    if (!info)
        return -1;
    // The clamped index is also the answer, so the caller learns where the column really went.
    index = columns.ClampedIndex(index);
    ListColumn column = ListColumnSet::FromRecord(index, *info);
    batch->ResetWith([&] { columns.Insert(index, std::move(column)); });
    return index;
}

BOOL ListViewControl::DeleteColumn(int index) {
    if (!ColumnAt(index))
        return FALSE;
    // Only the column record goes; the rows' sub-item texts are not touched here.
    batch->ResetWith([&] { columns.Erase(index); });
    return TRUE;
}

BOOL ListViewControl::SetColumn(int index, const LVCOLUMNW* info) {
    ListColumnSet::Change change;
    if (!info || !columns.Write(index, *info, change))
        return FALSE;
    ColumnChanged(index, change);
    return TRUE;
}

BOOL ListViewControl::SetColumnWidth(int index, int width) {
    if (!ColumnAt(index))
        return FALSE;
    // With contents 80 wide and a heading 95 wide, LVSCW_AUTOSIZE gives 80 and
    // LVSCW_AUTOSIZE_USEHEADER gives 95. The batch ends first because the tree measures the rows
    // it knows.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        batch->End();
        const int contents = tree->ContentWidthOfColumn(index);
        const int heading = tree->header()->sectionSizeHint(index);
        width = width == LVSCW_AUTOSIZE ? contents : std::max(contents, heading);
    }
    columns.SetWidth(index, width);
    ApplyColumnWidth(index);
    return TRUE;
}

// ---- Image lists --------------------------------------------------------------------------

HIMAGELIST ListViewControl::SetImageList(int type, HIMAGELIST list) {
    HIMAGELIST* slot = type == LVSIL_NORMAL  ? &normalImages
                       : type == LVSIL_SMALL ? &smallImages
                       : type == LVSIL_STATE ? &stateImages
                                             : nullptr;
    if (!slot)
        return nullptr;
    // The old list is handed back and not destroyed, so it is the caller's from here on. The new
    // one is destroyed with the control unless the style says that lists are shared.
    HIMAGELIST previous = std::exchange(*slot, list);
    ApplyIconSizes();
    AllRowsChanged();
    return previous;
}

HIMAGELIST ListViewControl::ImageList(int type) const {
    return type == LVSIL_NORMAL  ? normalImages
           : type == LVSIL_SMALL ? smallImages
           : type == LVSIL_STATE ? stateImages
                                 : nullptr;
}

void ListViewControl::ApplyIconSizes() {
    const QSize small = IconSizeOf(smallImages, QSize(16, 16));
    tree->setIconSize(small);
    // Only the large icon view takes its size from the normal images, with 32 by 32 if there are
    // none; the other views use the small size.
    if (icons)
        icons->setIconSize(
            (style & LVS_TYPEMASK) == LVS_ICON ? IconSizeOf(normalImages, QSize(32, 32)) : small);
}

// ---- Geometry -----------------------------------------------------------------------------

QAbstractItemView* ListViewControl::ActiveView() const {
    if (IconMode() && icons)
        return icons;
    return tree;
}

QPoint ListViewControl::ClientToViewport(const QPoint& point) const {
    // Client coordinates are the tree's own in both modes. The icon view is a child of the tree,
    // so its viewport can be mapped through it as well; in report view the mapping also takes off
    // the header's height.
    return ActiveView()->viewport()->mapFrom(tree, point);
}

QRect ListViewControl::ViewportToClient(const QRect& rect) const {
    return rect.translated(ActiveView()->viewport()->mapTo(tree, QPoint(0, 0)));
}

QRect ListViewControl::IconRectOf(const QRect& cell) const {
    // Large icons are centred near the cell's top: in a cell 100 wide starting at 0, a 32-pixel
    // icon begins at 33. In the other views the icon's area is a strip at the left over the full
    // height of the cell.
    const QSize size = ActiveView()->iconSize();
    if ((style & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.center().x() - size.width() / 2, cell.top() + kIconMargin, size.width(),
                     size.height());
    return QRect(cell.left() + kIconMargin, cell.top(), size.width(), cell.height());
}

int ListViewControl::HitTest(LVHITTESTINFO* info) {
    if (!info)
        return -1;
    batch->End();
    // The outputs are set to a miss first, so each early return leaves them defined.
    info->flags = LVHT_NOWHERE;
    info->iItem = -1;
    info->iSubItem = 0;
    QAbstractItemView* view = ActiveView();
    const QPoint point = ClientToViewport(QPoint(info->pt.x, info->pt.y));
    // A point on the header or a scroll bar lies outside the viewport and hits no row.
    if (!view->viewport()->rect().contains(point))
        return -1;
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid() || !RowAt(index.row()))
        return -1;
    info->iItem = index.row();
    info->iSubItem = IconMode() ? 0 : SubItemOfColumn(index.column());
    // The icon sits in column 0, so that cell decides between icon and label; a hit in another
    // column of the report view counts as label.
    const QRect cell = view->visualRect(IndexOf(index.row(), 0));
    info->flags = IconRectOf(cell).contains(point) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return index.row();
}

BOOL ListViewControl::ItemRect(int row, RECT* rect) {
    if (!rect || !RowAt(row))
        return FALSE;
    batch->End();
    // The caller passes the wanted part in the left field, so it must be read before the rectangle
    // is overwritten.
    const int code = rect->left;
    QAbstractItemView* view = ActiveView();
    const QRect cell = view->visualRect(IndexOf(row, 0));
    if (cell.isNull())
        return FALSE;
    QRect bounds = cell;
    // In report view the full bounds join the cells of all columns; an icon view has one cell for
    // each item.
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
        // A QRect's bottom and right are its last pixels, so the difference is the space left
        // over. With a cell from 0 to 69 and an icon ending at 34, the label starts at 35 and is
        // 35 high.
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
    // RECT excludes its right and bottom edges while QRect includes them, hence the added 1: a
    // left of 10 and a width of 20 give right() 29 and a RECT right of 30.
    const QRect client = ViewportToClient(result);
    *rect = {client.left(), client.top(), client.right() + 1, client.bottom() + 1};
    return TRUE;
}

BOOL ListViewControl::EnsureVisible(int row) {
    if (!RowAt(row))
        return FALSE;
    // The view can only scroll to a row it knows, so pending changes go in first.
    batch->End();
    ActiveView()->scrollTo(IndexOf(row, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

// ---- Style and views ----------------------------------------------------------------------

void ListViewControl::ApplyStyle(DWORD newStyle) {
    // Compared before the member is overwritten; afterwards the old view type is lost.
    const bool viewChanged = ((style ^ newStyle) & LVS_TYPEMASK) != 0;
    style = newStyle;
    const DWORD type = style & LVS_TYPEMASK;
    // The icon view is made when first needed and then kept. It shares the tree's model, selection
    // model and delegate, so selection and focused row carry over when the view changes.
    if (IconMode() && !icons) {
        icons = new ListIconView(tree);
        icons->control = this;
        icons->setModel(model);
        // Must follow setModel, which gives the view a selection model of its own that this one
        // replaces.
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
            // Asked before the proxy is set, because Qt answers hasFocus for the proxy once there
            // is one. The proxy then passes focus meant for the window's widget on to the icon
            // view.
            const bool hadFocus = tree->hasFocus();
            tree->setFocusProxy(icons);
            icons->show();
            icons->raise();
            if (hadFocus)
                icons->setFocus();
        } else {
            // Asked before hiding, since a hidden widget loses the focus and the tree would not
            // get it back.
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
    // The rows are drawn differently in the new view, so their cells are refreshed, after the icon
    // sizes are settled.
    if (viewChanged)
        AllRowsChanged();
}

LRESULT ListViewControl::SetView(DWORD view) {
    // LV_VIEW_LIST, 3, is the highest view that fits the style's type bits; anything above it is
    // refused with -1.
    if (view > LV_VIEW_LIST)
        return -1;
    // Writes only the window style; the member and the widgets follow when WM_STYLECHANGED calls
    // ApplyStyle. Setting the member here would hide the change from its comparison.
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>((style & ~LVS_TYPEMASK) | view));
    return 1;
}
