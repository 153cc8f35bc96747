#pragma once
// The wrapper of a tree-view control window: typed calls that send the control's messages.

#include "platform/comctl/ViewRecords.h"
#include "platform/framework/Wnd.h"

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCTreeCtrl;
    const MessageTable* GetMessageTable() const override;

    // Creates the control as a child window of the parent.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);

    HTREEITEM GetNextItem(HTREEITEM item, UINT code);
    HTREEITEM GetRootItem();
    HTREEITEM GetChildItem(HTREEITEM item);
    HTREEITEM GetNextSiblingItem(HTREEITEM item);
    HTREEITEM GetParentItem(HTREEITEM item);
    HTREEITEM GetSelectedItem();
    BOOL SelectItem(HTREEITEM item);
    BOOL EnsureVisible(HTREEITEM item);

    // The item is named by item->hItem; TVIF_HANDLE is implied.
    BOOL GetItem(TVITEMW* item);
    BOOL SetItem(TVITEMW* item);
    DWORD_PTR GetItemData(HTREEITEM item);
    CString GetItemText(HTREEITEM item);
    UINT GetItemState(HTREEITEM item, UINT stateMask);
    BOOL ItemHasChildren(HTREEITEM item);

    // The control does not own the list; the previous one is returned.
    HIMAGELIST SetImageList(HIMAGELIST list, int imageListType);
    HIMAGELIST GetImageList(int imageListType);

    BOOL SortChildrenCB(const TVSORTCB* sort);
    HTREEITEM HitTest(TVHITTESTINFO* info);
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr);
    // The rect in client coordinates: the whole row, or the text part when textOnly is TRUE.
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly);
    UINT SetScrollTime(UINT milliseconds);
    UINT GetCount();
};
