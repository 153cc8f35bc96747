#pragma once
// A tree view in a test window whose WM_NOTIFY handler records every tree notification and
// frees the item records (global memory blocks) on TVN_DELETEITEMW, as the shell tree does.

#include <QTreeView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ViewRecords.h"
#include "platform/framework/TreeCtrl.h"
#include "platform/win/MemoryApi.h"
#include "tests/support/TestEnvironment.h"
#include "tests/win/WindowTestSupport.h"

struct TreeNotice {
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    LPARAM oldParam;
    HTREEITEM newItem;
    LPARAM newParam;
    UINT newState;
};

// The record an item carries: a global block holding its number.
struct TestRecord {
    int number;
};

class TreeViewFixture : public ReleasedResourcesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND MakeTree(DWORD style = WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    // Inserts an item with a record numbered `number`; cChildren is given when not null.
    HTREEITEM Insert(HTREEITEM parent, const std::u16string& text, int number,
                     HTREEITEM after = TVI_LAST, std::optional<int> children = std::nullopt);
    static int NumberOf(LPARAM record);
    std::vector<TreeNotice> NoticesOf(UINT code) const;
    QTreeView* View() const;
    QWidget* Viewport() const;
    // The client point (in the tree's coordinates) as a viewport point for QTest.
    QPoint ViewportPoint(POINT client) const;
    void ShowTop();

    HWND top = nullptr;
    HWND tree = nullptr;
    std::vector<TreeNotice> notices;
    std::vector<int> deletedNumbers;
    // Answers for notification codes (a veto, say); 0 when absent.
    std::function<LRESULT(const NMHDR&)> answer;

private:
    int windowsAtStart = 0;
};
