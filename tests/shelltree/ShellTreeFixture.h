#pragma once
// The shell tree tests' fixture: a namespace of its own (only "/" and the test's own volumes as
// drives, the test's own share definitions), a private home whose Desktop folder holds the
// test's folders, a live shell manager, and a framework parent window that reflects the tree's
// notifications and logs its selection changes. Every record, list and folder reference must be
// back when the test ends, and every window gone.

#include <memory>
#include <string>
#include <vector>

#include "platform/comctl/CommonControls.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/Wnd.h"
#include "shell/ShellManager.h"
#include "shelltree/ShellTreeCtrl.h"
#include "shelltree/ShellTreeCtrlEx.h"
#include "tests/shellapi/NamespaceFixture.h"

inline constexpr UINT kTreeId = 1001;

// A top-level framework window: it reflects its children's notifications and logs the tree's
// selection changes and the shell commands it hears of.
class TreeParentWindow : public CWnd {
public:
    const MessageTable* GetMessageTable() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<HTREEITEM> selectionChanges;
    // wParam of each "SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND".
    std::vector<WPARAM> afterCommands;

private:
    void OnSelectionChanged(NMHDR* header, LRESULT* result);
};

class ShellTreeTest : public NamespaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates `tree` (the fixture's own by default) as the parent's child; FALSE when the window
    // could not be made.
    BOOL CreateTree(CShellTreeCtrl& tree, UINT id = kTreeId);
    CShellTreeCtrl& Tree() { return *tree; }

    // Shows the parent window and waits until Qt has made it active.
    void ShowParentWindow();
    // A folder of the Desktop (made with its parents).
    std::string DesktopPath(const std::string& relative) const;
    // Adds a volume mounted at `mountPoint` to the computer item.
    void MountVolume(const std::string& mountPoint);

    std::string home;
    std::string desktop;
    std::unique_ptr<CShellManager> manager;
    TreeParentWindow parent;
    std::unique_ptr<CShellTreeCtrl> tree;

private:
    int windowsAtStart = 0;
};

// An extended tree that logs its hooks and counts its fills. It destroys its window itself, so
// that the deletions which its own destruction causes still reach its hooks.
class RecordingTreeEx : public CShellTreeCtrlEx {
public:
    ~RecordingTreeEx() override;

    void OnItemAdded(HTREEITEM item, const CString& path) override;
    void OnItemRemoved(HTREEITEM item, DWORD_PTR userWord) override;
    HRESULT FillChildren(HTREEITEM parentItem, IShellFolder* folder,
                         LPCITEMIDLIST parentAbsoluteList) override;

    struct Added {
        HTREEITEM item;
        std::u16string path;
    };
    struct Removed {
        HTREEITEM item;
        DWORD_PTR userWord;
    };
    std::vector<Added> added;
    std::vector<Removed> removed;
    // The items filled, once per fill.
    std::vector<HTREEITEM> fills;
    // Where the hooks' log goes when the object is gone; may stay null.
    std::vector<Removed>* removedAfterwards = nullptr;
};

// The shell tree tests with the fixture's tree an extended one.
class ShellTreeExTest : public ShellTreeTest {
protected:
    void SetUp() override;
    RecordingTreeEx& TreeEx() { return static_cast<RecordingTreeEx&>(*tree); }
};

// The texts of an item's children, in tree order.
std::vector<std::u16string> ChildTexts(CShellTreeCtrl& tree, HTREEITEM item);
// The child with this text, or null.
HTREEITEM ChildNamed(CShellTreeCtrl& tree, HTREEITEM item, const std::u16string& text);
// Walks down from the root item by texts; null when a level is missing.
HTREEITEM ItemAt(CShellTreeCtrl& tree, const std::vector<std::u16string>& texts);
bool IsExpanded(CShellTreeCtrl& tree, HTREEITEM item);
// Sends the notification that a user's collapse or expansion of the item sends.
void NotifyExpanding(CShellTreeCtrl& tree, HTREEITEM item, UINT action);
