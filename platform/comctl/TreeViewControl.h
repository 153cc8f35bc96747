#pragma once
// The state and behaviour of one tree-view window: the items (TreeItemStore), the Qt model and
// view that show them, and the answers to the tree-view messages. Input from the view arrives as
// window messages; the default handling here does what the user expects and keeps Qt's own
// handling of clicks and navigation keys out, so that every change passes the notifications.

#include <QPointer>

#include "platform/comctl/TreeItemModel.h"
#include "platform/comctl/TreeItemStore.h"
#include "platform/comctl/TreeViewWidget.h"
#include "platform/win/WindowApi.h"

class TreeViewControl {
public:
    TreeViewControl(HWND window, TreeViewWidget* view);
    ~TreeViewControl();
    TreeViewControl(const TreeViewControl&) = delete;
    TreeViewControl& operator=(const TreeViewControl&) = delete;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    using Slot = TreeItemStore::Slot;

    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert);
    BOOL DeleteItem(HTREEITEM handle);
    // False when the window went away during a notification.
    bool DeleteSubtree(Slot slot);
    void DeleteAll();
    BOOL Expand(HTREEITEM handle, UINT code, bool byUser);
    // Expands the item and every item below it, as the user's; false when the window went away.
    bool ExpandAllBelow(HTREEITEM handle);
    HTREEITEM NextItem(HTREEITEM handle, UINT code);
    BOOL Select(HTREEITEM handle, UINT action);
    BOOL EnsureVisible(HTREEITEM handle);
    BOOL GetItem(TVITEMW* item);
    BOOL SetItem(const TVITEMW* item);
    BOOL SortChildren(const TVSORTCB* sort);
    HTREEITEM HitTest(TVHITTESTINFO* info);
    BOOL GetItemRect(BOOL textOnly, RECT* rect);
    LRESULT SetImageList(WPARAM kind, HIMAGELIST list);

    // Default handling of the input messages; false when Qt must not see the input.
    bool OnButtonDown(LPARAM point);
    bool OnButtonUp();
    bool OnDoubleClick(LPARAM point);
    bool OnRightButtonUp();
    bool OnKeyDown(WPARAM key);

    // The parent named by an insert or a sort: TVI_ROOT and null are the hidden root.
    Slot ParentSlot(HTREEITEM handle) const;
    UINT StateOf(Slot slot) const;
    void FillNotifyItem(TVITEMW& item, HTREEITEM handle) const;
    // The view, brought up to date first when it lags behind a held change.
    TreeViewWidget* FreshView();
    void SyncView();
    void ShowCaret();
    void ApplyCaret();
    void OnViewCurrentChanged(const QModelIndex& current);
    void SetViewExpanded(Slot slot, bool expanded);
    QPoint ViewportOrigin() const;

    HWND window;
    QPointer<TreeViewWidget> view;
    TreeItemStore store;
    QPointer<TreeItemModel> model;
    QMetaObject::Connection currentConnection;
    Slot caret = TreeItemStore::kNone;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    UINT scrollTime = 300;
    // The item whose expansion is being announced: a nested TVM_EXPAND for it sends nothing.
    HTREEITEM expandingItem = nullptr;
    HTREEITEM pendingScroll = nullptr;
    bool syncing = false;
    bool leftPressed = false;
    bool rightPressed = false;
};
