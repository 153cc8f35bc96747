#pragma once
// The sortable list view under every shell list: it owns the list's header, remembers the last
// sort (column and direction), turns a click on a column heading into a sort, and sorts with the
// row comparison that a derived list supplies. Cells are custom drawn with the colours (and
// font) that the derived list gives per cell.

#include "platform/framework/ListCtrl.h"
#include "shelllist/SortHeaderCtrl.h"

class CSortListCtrl : public CListCtrl {
public:
    CSortListCtrl();
    ~CSortListCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCSortListCtrl;
    const MessageTable* GetMessageTable() const override;

    virtual CSortHeaderCtrl& HeaderControl();
    // Marks the column in the header, remembers the sort and sorts the rows, with the wait
    // cursor shown.
    virtual void SortByColumn(int column, BOOL ascending, BOOL add);
    // The ascending order of two rows by their item data: negative, 0 or positive.
    virtual int CompareRows(LPARAM data1, LPARAM data2, int column);
    virtual COLORREF CellTextColor(int row, int column);
    virtual COLORREF CellBackColor(int row, int column);
    virtual HFONT CellFont(int row, int column, LPARAM data);
    // Attaches headerCtrl to the list view's header window, its child with id 0.
    virtual void AttachHeader();

    // The comparison handed to LVM_SORTITEMS; the control is the sort parameter.
    static int RowCompareCallback(LPARAM data1, LPARAM data2, LPARAM control);

    CSortHeaderCtrl headerCtrl;
    COLORREF sortedColumnColor = 0;
    int sortColumn = -1;
    BOOL sortAscending = TRUE;
    BOOL markSortedColumn = FALSE;

protected:
    void OnAttached() override;
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    void OnColumnClick(NMHDR* notification, LRESULT* result);

    // Around the comparisons of one sort: a derived list may read what its comparison needs
    // once per row here instead of once per comparison, and drop it afterwards.
    virtual void BeginRowComparisons(int column);
    virtual void EndRowComparisons();

private:
    void InitSortList();
    void ComputeSortedColumnColor();
    LRESULT OnStyleChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    void OnCustomDraw(NMHDR* notification, LRESULT* result);
};
