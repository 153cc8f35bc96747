#include "platform/comctl/TreeViewWidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>

#include "platform/comctl/CutTextTips.h"
#include "platform/win/ControlCodes.h"

namespace {

// Gives the view's own delegate layout to the hit test.
class TreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void Layout(QStyleOptionViewItem& option, const QModelIndex& index) const {
        initStyleOption(&option, index);
    }

    // Tips show the items' cut texts (CutTextTips.h).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item(option);
        Layout(item, index);
        return ShowTipForCutText(event, view, item, index);
    }
};

} // namespace

TreeViewWidget::TreeViewWidget(DWORD style, QWidget* parent)
    : FocusShowingView<QTreeView>(parent), controlStyle(style) {
    setHeaderHidden(true);
    setItemDelegate(new TreeItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stops expansion by the user only; calls to setExpanded still work.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setUniformRowHeights(true);
    setAutoScroll(false);
    setDragEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SetControlStyle(style);
}

void TreeViewWidget::SetControlStyle(DWORD style) {
    controlStyle = style;
    // Root items get the extra indent only with TVS_LINESATROOT plus buttons or lines;
    // TVS_LINESATROOT alone gives none.
    setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
    SetShowSelectionAlways((style & TVS_SHOWSELALWAYS) != 0);
    viewport()->update();
}

void TreeViewWidget::drawBranches(QPainter* painter, const QRect& rect,
                                  const QModelIndex& index) const {
    if (controlStyle & (TVS_HASBUTTONS | TVS_HASLINES))
        QTreeView::drawBranches(painter, rect, index);
}

TreeItemParts TreeViewWidget::PartsOf(const QModelIndex& index) {
    TreeItemParts parts;
    const QRect item = visualRect(index);
    // An invalid index or an item under a collapsed parent has no rectangle, so the parts stay
    // default.
    if (!index.isValid() || item.isEmpty())
        return parts;
    parts.row = QRect(0, item.top(), viewport()->width(), item.height());
    const int step = indentation();
    parts.button = QRect(item.left() - step, item.top(), step, item.height());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = item;
    option.state |= QStyle::State_Enabled;
    // The cast relies on the delegate installed by the constructor; replacing it with another type
    // breaks this.
    static_cast<const TreeItemDelegate*>(itemDelegate())->Layout(option, index);
    QStyle* look = option.widget ? option.widget->style() : style();
    parts.icon = option.features & QStyleOptionViewItem::HasDecoration
                     ? look->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this)
                     : QRect(item.left(), item.top(), 0, item.height());
    const QRect text = look->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = look->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    // The label starts where the icon ends, as the text part of a desktop tree item does.
    const int labelLeft = parts.icon.width() > 0 ? parts.icon.right() + 1 : text.left();
    // With an icon ending at 35, text starting at 40 and a width of 50, the label starts at 36 and
    // is 54 wide, covering the gap.
    parts.label = QRect(labelLeft, item.top(), text.left() - labelLeft + width, item.height());
    return parts;
}

QModelIndex TreeViewWidget::RowAt(int y) {
    // Aims at the middle of column 0, even when scrolled sideways, because indexAt finds nothing
    // outside a column.
    const int left = header()->sectionViewportPosition(0);
    return indexAt(QPoint(left + std::max(0, header()->sectionSize(0) - 1) / 2, y));
}

void TreeViewWidget::EnsureLaidOut() {
    // Qt puts off layout while a view is hidden, so only then is it forced here.
    if (isVisible())
        return;
    // Setting the margins again lays the viewport out at the view's present size.
    setViewportMargins(viewportMargins());
    updateGeometries();
    resizeColumnToContents(0);
}
