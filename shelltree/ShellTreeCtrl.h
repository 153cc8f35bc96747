#pragma once
// The shell folder tree: one root item for the Desktop and, below each folder item, its
// sub-folders as the shell enumerates them. A folder is enumerated only when its item expands,
// and collapsing throws the children away, so the next expansion shows the folder as it is then.
// Every item carries a ShellItemInfo record that the tree owns and frees when the item goes.
//
// The tree's own notifications come back to it reflected by its parent window, so the parent
// must be a framework window (a CWnd, usually the dialog).

#include <functional>

#include "platform/framework/String.h"
#include "platform/framework/TreeCtrl.h"
#include "platform/shellapi/ShellTypes.h"
#include "shell/ShellItemInfo.h"

class CShellTreeCtrl : public CTreeCtrl {
public:
    CShellTreeCtrl();
    // Destroys the window while this object still handles its deletions, so that every record
    // is freed here and none outlives the object.
    ~CShellTreeCtrl() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCShellTreeCtrl;
    const MessageTable* GetMessageTable() const override;
    // While a tree's context menu is open, the menu messages go to the shell's handler.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The item's display name, "???" when the shell has none.
    virtual CString ItemDisplayText(ShellItemInfo* record);
    // The item's index in the system's small image list (the open-folder icon with `open`),
    // -1 when there is none.
    virtual int ItemIconIndex(ShellItemInfo* record, BOOL open);
    // Inserts one child item under `parentItem` for each entry that `folder` (borrowed)
    // enumerates; the failure code of the enumeration, else S_OK.
    virtual HRESULT FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                                 LPCITEMIDLIST parentAbsoluteList);

    // Binds the item's folder, fills it and sorts the new children; FALSE when the item has no
    // data or its folder cannot be bound.
    BOOL LoadChildItems(HTREEITEM item);
    // The shell's name order of two sibling records, for TVM_SORTCHILDRENCB.
    static int CompareTreeItems(LPARAM lParam1, LPARAM lParam2, LPARAM sortData);
    // The file-system path of the item (the selected item when none is given); FALSE and an
    // empty path for no item, a folder that cannot be bound or an item without a path.
    BOOL QueryItemPath(CString& pathOut, HTREEITEM item = nullptr);
    // Walks down from the root item to the item of an absolute list, expanding levels on the
    // way, selects it (and expands it when asked and not yet filled) and scrolls it into view.
    BOOL SelectFolderByIdList(LPCITEMIDLIST list, BOOL expand);
    // The same for any parsing name that the Desktop accepts.
    BOOL SelectFolderByPath(LPCWSTR path, BOOL expand);
    // The one-time set-up of a window: the system image list, then RebuildTree.
    void InitializeTree();
    // Back to one Desktop root, expanded.
    void RebuildTree();
    BOOL InsertDesktopRoot();
    // The item's record; a null item throws CInvalidArgException.
    ShellItemInfo* ItemRecordOf(HTREEITEM item);

    // Shows the shell's context menu for the item under `point` (screen coordinates), or with
    // (-1, -1) for the selected item, just below its row; lets the shell carry out the chosen
    // command and then tells the parent window ("SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND").
    void OpenItemContextMenu(POINT point);

    // What a fill enumerates: folders only.
    SHCONTF enumerationFlags;

    // Set only while a shell tree shows the shell's context menu; one for all trees.
    static IContextMenu2* activeTreeContextMenu;

protected:
    // What a fill makes of each entry: records of `recordSize` bytes, the attributes asked of the
    // folder, and those of them that give an item its expand button.
    struct ChildFill {
        SIZE_T recordSize;
        SFGAOF requestedAttributes;
        SFGAOF expandableAttributes;
    };
    // Runs after each item that the tree took: the item, its record and the attributes that the
    // folder gave for it.
    using ChildInserted = std::function<void(HTREEITEM, const ShellItemInfo&, SFGAOF)>;
    // The fill of FillChildren with the given settings; `inserted` may be empty.
    HRESULT FillChildItems(HTREEITEM parentItem, IShellFolder* folder,
                           LPCITEMIDLIST parentAbsoluteList, const ChildFill& fill,
                           const ChildInserted& inserted);
    // The system's small image list becomes the tree's normal one.
    void SetSystemImageList();
    // Inserts the single root item with `text`, the record's icons, a button and the record as
    // data; null (the record still the caller's) when the tree refuses it.
    HTREEITEM InsertRootItem(ShellItemInfo* record, const CString& text);

    // Before a collapse: a selection below the item moves up to it, so that it does not vanish
    // with the children.
    void MoveSelectionOutOf(HTREEITEM item);
    // After an expansion: an item that turned out to have no children loses its button.
    void DropButtonIfChildless(HTREEITEM item);

    void OnAttached() override;

    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnDeleteItem(NMHDR* header, LRESULT* result);
    LRESULT OnRightButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

    // The folder that lists the record's children, one reference for the caller; null when it
    // cannot be bound.
    static IShellFolder* BindItemFolder(const ShellItemInfo* record);
};
