#pragma once
// The header control class (WC_HEADERW). A header shows its items through a QHeaderView. A list
// view's header is a real child window (id 0) whose widget is the view's own QHeaderView and
// whose items are the list's columns; a header made on its own keeps its items itself.

#include <QtCore/qnamespace.h>

#include "platform/comctl/ViewRecords.h"

class QHeaderView;

// The alignment of text under a header item's format (HDF_LEFT, HDF_RIGHT, HDF_CENTER): the
// header's titles and its list's cells alike.
Qt::Alignment AlignmentOfFormat(int format);

// Registers the class; the window layer and InitCommonControlsEx call it once.
void RegisterHeaderClass();

// Where a header's items live.
class HeaderItems {
public:
    virtual ~HeaderItems() = default;
    virtual int HeaderItemCount() const = 0;
    // Fills the fields that item.mask names.
    virtual BOOL GetHeaderItem(int index, HDITEMW& item) const = 0;
    virtual BOOL SetHeaderItem(int index, const HDITEMW& item) = 0;
    virtual int InsertHeaderItem(int index, const HDITEMW& item) = 0;
    virtual BOOL DeleteHeaderItem(int index) = 0;
    // The user dragged an item's edge to this width.
    virtual void HeaderItemResized(int index, int width) = 0;
};

// Makes the header window of a list view over the view's QHeaderView, as the list's child with
// id 0. Null when the window cannot be made.
HWND CreateViewHeader(HWND list, QHeaderView* header, HeaderItems* items);

// Shows the sort arrow of the items' formats (HDF_SORTUP, HDF_SORTDOWN). Qt draws one arrow, so
// when several items are marked the preferred one, else the one showing it, else the first wins.
void ShowHeaderSortIndicator(QHeaderView* header, const HeaderItems& items, int preferred = -1);
