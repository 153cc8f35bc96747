#pragma once
// Internal to platform/comctl: tips for the views' cut texts. A cell or tree item whose text the
// view cannot show whole, cut by its column's width or by the edge of the view, shows the whole
// text in a tip while the pointer rests on it; text that fits gets none.

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QStyleOptionViewItem;

// Whether the text of a cell, laid out as its delegate paints it, shows cut in the view.
bool IsCellTextCut(const QAbstractItemView& view, const QStyleOptionViewItem& cell);
// A delegate's answer to a tip request for the cell at `index` (invalid where no cell is): the
// tip with the whole text when it is cut (true), else no tip (false).
bool ShowTipForCutText(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& cell,
                       const QModelIndex& index);
