#include "platform/comctl/CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

bool IsCellTextCut(const QAbstractItemView& view, const QStyleOptionViewItem& cell) {
    if (cell.text.isEmpty())
        return false;
    const QWidget* widget = cell.widget ? cell.widget : &view;
    const QStyle* style = widget->style();
    // The style draws the text inside these margins and elides what does not fit.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                           .adjusted(margin, 0, -margin, 0)
                           .intersected(view.viewport()->rect());
    return cell.fontMetrics.horizontalAdvance(cell.text) > room.width();
}

bool ShowTipForCutText(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& cell,
                       const QModelIndex& index) {
    // The view's option may still hold the text of the last cell it laid out.
    if (!index.isValid() || !IsCellTextCut(*view, cell)) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), cell.text, view->viewport(), cell.rect);
    return true;
}
