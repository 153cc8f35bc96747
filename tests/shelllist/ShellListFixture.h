#pragma once
// The shell list tests' fixture: the namespace fixture (fixture mounts, shares and home), a live
// shell manager, the column titles, a framework parent window that counts the list's
// "SHELLCTRL_WM_CHANGE_CURRENT_FOLDER", and a report-view list made as its child.

#include <memory>
#include <string>
#include <vector>

#include "shell/ShellManager.h"
#include "shelllist/ShellListCtrl.h"
#include "tests/shellapi/NamespaceFixture.h"

// Opens what the tests look at.
class TestShellList : public CShellListCtrl {
public:
    using CShellListCtrl::BeginRowComparisons;
    using CShellListCtrl::ColumnCount;
    using CShellListCtrl::EndRowComparisons;
};

class ParentWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int folderChanges = 0;
    // wParam of each "SHELLCTRL_WM_ON_AFTER_SHELL_COMMAND".
    std::vector<WPARAM> afterCommands;
};

class ShellListTest : public NamespaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new list of that style, child of the parent, id 100.
    std::unique_ptr<TestShellList> MakeList(DWORD style);
    // A new list of any shell list class, child of the parent; null when creation failed.
    template <typename List>
    std::unique_ptr<List> MakeListOf(DWORD style, UINT id = 100) {
        auto made = std::make_unique<List>();
        if (!made->Create(WS_CHILD | WS_VISIBLE | style, RECT{0, 0, 600, 400}, &parent, id))
            return nullptr;
        return made;
    }
    // The list's texts of one column, top to bottom.
    static std::vector<std::u16string> ColumnTexts(CListCtrl& list, int column);
    // The text of the row whose Name is `name`; fails the test when there is none.
    static std::u16string CellOf(CListCtrl& list, const std::u16string& name, int column);
    static int RowOf(CListCtrl& list, const std::u16string& name);
    // Sends LVN_COLUMNCLICK for the column to the parent, as the list view does.
    void ClickColumn(CListCtrl& list, int column);
    // The header's sort arrow per column: +1 up, -1 down, 0 none.
    static std::vector<int> HeaderArrows(CShellListCtrl& list);
    HRESULT Show(CShellListCtrl& list, const std::string& path);

    std::unique_ptr<CShellManager> manager;
    ParentWindow parent;
    // The report-view list every test starts with.
    std::unique_ptr<TestShellList> list;
};

// Sets a file's modification time (seconds since 1970).
void SetModified(const std::string& path, std::int64_t seconds);
void WriteSizedFile(const std::string& path, size_t size);

// Holds the Shift key down, as the keyboard would, for the object's lifetime.
class HeldShiftKey {
public:
    HeldShiftKey();
    ~HeldShiftKey();
    HeldShiftKey(const HeldShiftKey&) = delete;
    HeldShiftKey& operator=(const HeldShiftKey&) = delete;

private:
    struct Window;
    std::unique_ptr<Window> window;
};
