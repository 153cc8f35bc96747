#pragma once
// The wrapper of a header control window: the column headings of a list view, or a header of its
// own.

#include "platform/comctl/ViewRecords.h"
#include "platform/framework/Wnd.h"

class CHeaderCtrl : public CWnd {
public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCHeaderCtrl;
    const MessageTable* GetMessageTable() const override;

    // Creates the control as a child window of the parent.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Number of items (for a list view's header: its columns); -1 without a window.
    int GetItemCount() const;
    // Reads the fields that item->mask names.
    BOOL GetItem(int index, HDITEMW* item) const;
    // Changes the fields that item->mask names (HDI_FORMAT with HDF_SORTUP or HDF_SORTDOWN shows
    // the sort arrow).
    BOOL SetItem(int index, HDITEMW* item);
    int InsertItem(int index, HDITEMW* item);
    BOOL DeleteItem(int index);
};
