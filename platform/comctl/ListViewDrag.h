#pragma once
// Internal to platform/comctl: the start of a drag in a list view. Qt's view decides when a
// press on a row has become a drag (and keeps a selection pressed on until the release); the
// list view then tells its parent with LVN_BEGINDRAG, and the parent runs the drag, if any.

class QAbstractItemView;
class ListViewControl;

// Sends LVN_BEGINDRAG for the pressed row: NMLISTVIEW with the row, its item data and the
// pointer in client coordinates.
void SendBeginDrag(QAbstractItemView* view, const ListViewControl* control);
