#pragma once
// The wrapper of a list-view control window: typed calls for the control's messages.

#include <memory>

#include "platform/comctl/ViewRecords.h"
#include "platform/framework/HeaderCtrl.h"
#include "platform/framework/Wnd.h"

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCListCtrl;
    const MessageTable* GetMessageTable() const override;

    // Creates the control as a child window of the parent.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Rows. Insertion returns the new row's index, or -1.
    int InsertItem(const LVITEMW* item);
    int InsertItem(int item, LPCWSTR text);
    BOOL SetItemText(int item, int subItem, LPCWSTR text);
    CString GetItemText(int item, int subItem) const;
    // Into the caller's buffer of `size` units, cut to fit and ended with a NUL; the length
    // copied. A length of size - 1 may mean the text was cut.
    int GetItemText(int item, int subItem, LPWSTR text, int size) const;
    BOOL GetItem(LVITEMW* item) const;
    BOOL SetItem(const LVITEMW* item);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    // Row -1 changes every row.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The next row after start (-1: from the first) with the LVNI_ flags, or -1.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    int GetItemCount() const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();

    // Columns.
    int InsertColumn(int column, const LVCOLUMNW* info);
    int InsertColumn(int column, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMNW* info) const;
    BOOL SetColumn(int column, const LVCOLUMNW* info);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    // The list view's own header window (its child with id 0), or null.
    CHeaderCtrl* GetHeaderCtrl() const;

    // Image lists (LVSIL_NORMAL, LVSIL_SMALL); setting one returns the previous list.
    HIMAGELIST SetImageList(HIMAGELIST list, int type);
    HIMAGELIST GetImageList(int type) const;

    // Sorts the rows with the caller's comparison of two rows' item data.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

    COLORREF GetBkColor() const;
    COLORREF GetTextColor() const;

    // Hit tests take client coordinates.
    int HitTest(LVHITTESTINFO* info) const;
    int HitTest(POINT point, UINT* flags = nullptr) const;
    // code: LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS; client coordinates.
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    BOOL EnsureVisible(int item, BOOL partialOK);

private:
    // Stands for the header window when no object of the caller's is attached to it; it never
    // owns the window.
    mutable std::unique_ptr<CHeaderCtrl> headerWrapper;
};
