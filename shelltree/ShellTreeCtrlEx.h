#pragma once
// The shell folder tree with a root of the owner's choosing and a few options. The root is the
// Desktop, or a folder path resolved from the Desktop through the computer item one component at
// a time: the drive by its parsing name ("/"), then each folder by its display name. Every
// record carries a `userWord` that belongs to the owner; two hooks let a derived class see each
// item as it is added (with its parsing path) and as it is deleted (with its `userWord`).
//
// The owner sets `treeOptions` before the window is set up. A derived class that overrides the
// hooks must destroy the window in its own destructor if it wants them to see the deletions that
// the object's destruction causes: once its destructor has run, this class's empty hooks run.

#include "platform/framework/StringArray.h"
#include "shelltree/ShellTreeCtrl.h"

// An item gets an expand button when it has sub-folders or is removable (instead of when it has
// sub-folders or is an ancestor of file-system folders).
inline constexpr DWORD TREEEX_REMOVABLE_BUTTONS = 0x1;
// Collapsing keeps the children; expanding fills only an item that has none.
inline constexpr DWORD TREEEX_KEEP_CHILDREN = 0x2;
// Below a custom root every item with an expand button is expanded as soon as it is inserted.
// Links to folders are not expanded on their own, so a link back up the tree ends nothing.
inline constexpr DWORD TREEEX_EXPAND_UNDER_ROOT = 0x4;

class CShellTreeCtrlEx : public CShellTreeCtrl {
public:
    CShellTreeCtrlEx();
    // Destroys the window while this object still handles its deletions (see above).
    ~CShellTreeCtrlEx() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCShellTreeCtrlEx;
    const MessageTable* GetMessageTable() const override;

    // Four-word records, the removable attribute asked for, the hooks and the expansion below a
    // custom root.
    HRESULT FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                         LPCITEMIDLIST parentAbsoluteList) override;

    // An item is being deleted; its record (and `userWord`) is still there. Does nothing here.
    virtual void OnItemRemoved(HTREEITEM item, DWORD_PTR userWord);
    // An item has been inserted; `path` is its parsing name (a folder's full path). Does nothing
    // here.
    virtual void OnItemAdded(HTREEITEM item, const CString& path);

    // A new root: a folder path, or null or empty for the Desktop. A path at which nothing exists
    // is ignored, and so is the current root again (in another case of A to Z only when both
    // name the same folder). When the window exists the tree is rebuilt at once and its root
    // selected; a root that cannot be resolved leaves the tree empty.
    void SetRootFolderPath(LPCWSTR path);
    // Empty while the Desktop is the root.
    const CString& RootFolderPath() const { return rootFolderPath; }
    // The one-time set-up of a window: the system image list, then the root.
    void ResetTree();
    // Resolves the root path and inserts the root item, expanded; FALSE, and no item, when the
    // Desktop is unavailable or the path cannot be resolved.
    BOOL BuildRootItem();
    // Finds `components[index]` among the sub-folders of `folder` (whose reference the call takes
    // over) and moves `record` onto it: `parentFolder` = `folder`, `relativeIdList` = the child,
    // `fullIdList` extended by it. The first component may be a special folder's number followed
    // by "*"; a component ending in "/" is a parsing name; any other is a display name, an exact
    // match taking precedence over one that differs in the case of A to Z. An index outside the
    // list throws CInvalidArgException.
    BOOL MatchRootComponent(IShellFolder* folder, const CStringArray& components, int index,
                            ShellItemInfo* record);

    // TREEEX_ bits.
    DWORD treeOptions;
    // While a custom root is set: the root item shows the root path instead of its display name.
    // Cleared by every call of SetRootFolderPath.
    BOOL rootPathAsText;

protected:
    void OnAttached() override;

    LRESULT OnCreateEx(WPARAM wParam, LPARAM lParam);
    void OnItemExpandingEx(NMHDR* header, LRESULT* result);
    void OnDeleteItemEx(NMHDR* header, LRESULT* result);

private:
    // Every item deleted, the root built again, the scroll time set.
    void RebuildFromRoot();

    CString rootFolderPath;
};
