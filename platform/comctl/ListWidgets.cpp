#include "platform/comctl/ListWidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEvent>

#include "platform/comctl/CutTextTips.h"
#include "platform/comctl/ListViewControl.h"
#include "platform/comctl/ListViewDrag.h"
#include "platform/win/WindowWidgets.h"

namespace {

// COLORREF keeps red in its lowest byte, so 0x000000FF becomes QColor(255, 0, 0).
QColor ColourOf(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Custom drawing may send messages: the paint pass counts as Qt dispatch.
template <typename View, typename Paint>
void PaintWithCustomDraw(View* view, ListViewControl* control, QPaintEvent* event, Paint paint) {
    if (!control) {
        paint(event);
        return;
    }
    ScopedQtDispatch dispatch;
    const QRect area = view->viewport()->rect();
    control->BeginPaintPass(area);
    paint(event);
    // The pass may have ended the window; the view then no longer names a control.
    if (view->control)
        view->control->EndPaintPass(area);
}

} // namespace

ListTreeView::ListTreeView(QWidget* parent) : FocusShowingView<QTreeView>(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(true);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
}

void ListTreeView::paintEvent(QPaintEvent* event) {
    PaintWithCustomDraw(this, control, event, [this](QPaintEvent* e) { QTreeView::paintEvent(e); });
}

void ListTreeView::startDrag(Qt::DropActions /*supportedActions*/) {
    SendBeginDrag(this, control);
}

void ListTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // rect() takes in the header too, so the overlay hides it along with the rows.
    if (overlay)
        overlay->setGeometry(rect());
}

ListIconView::ListIconView(QWidget* parent) : FocusShowingView<QListView>(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    // Rows are laid out 2000 at a time with the event loop running in between, so later rows may
    // have no place yet.
    setBatchSize(2000);
    setMovement(QListView::Static);
    setWrapping(true);
}

void ListIconView::paintEvent(QPaintEvent* event) {
    PaintWithCustomDraw(this, control, event, [this](QPaintEvent* e) { QListView::paintEvent(e); });
}

ListDelegate::ListDelegate(ListViewControl* control, QObject* parent)
    : QStyledItemDelegate(parent), control(control) {}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool report = qobject_cast<const QTreeView*>(option.widget) != nullptr;
    const ListCellLook look =
        control ? control->CellLook(index.row(), index.column(), report) : ListCellLook{};
    if (look.skip)
        return;
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // Selected rows keep the selection colours.
    if (!(cell.state & QStyle::State_Selected)) {
        if (look.customBack)
            cell.backgroundBrush = ColourOf(look.back);
        if (look.customText) {
            cell.palette.setColor(QPalette::Text, ColourOf(look.text));
            cell.palette.setColor(QPalette::WindowText, ColourOf(look.text));
        }
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

bool ListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    return ShowTipForCutText(event, view, cell, index);
}
