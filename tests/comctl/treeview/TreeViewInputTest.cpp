// Real Qt input on the tree view's viewport and keyboard: every change passes the window
// procedure and the notifications, and a procedure that eats a message keeps Qt out.

#include <QScrollBar>
#include <QTest>

#include "tests/comctl/treeview/TreeViewFixture.h"
#include "tests/support/TipProbe.h"

namespace {

// Starts each test with a closed folder (row 0) and a file (row 1), and lets the answer handler
// play the owner of the tree. The helpers read state from two sides: Caret and Expanded ask the
// control by message, View() and ViewExpanded ask Qt. Tests compare both, because an expansion or
// selection made on one side alone is the failure they look for.
class TreeViewInputTest : public TreeViewFixture {
protected:
    // The order matters: the base SetUp comes first, the tree must exist before Insert sends to
    // it, and focus is set last so that key clicks reach the tree. Pumping then delivers what is
    // still queued before the test body begins.
    void SetUp() override {
        TreeViewFixture::SetUp();
        MakeTree();
        ShowTop();
        // The child count of 1 gives the folder a button although it has no children yet; they
        // come only when the expansion is announced.
        folder = Insert(TVI_ROOT, u"folder", 1, TVI_LAST, 1);
        file = Insert(TVI_ROOT, u"file", 2);
        // The owner fills a folder while its expansion is announced and empties it on a
        // collapse, as the shell tree does.
        answer = [this](const NMHDR& header) -> LRESULT {
            if (header.code == TVN_ITEMEXPANDINGW) {
                const auto& notice = reinterpret_cast<const NMTREEVIEWW&>(header);
                // Tested before the action, so a veto stops a collapse as well as an expansion.
                if (vetoExpansion)
                    return 1;
                if (notice.action == TVE_EXPAND) {
                    // Adding fills keeps record numbers apart between fills: the first gives 10
                    // and 20, the second 11 and 21, so deletedNumbers tells which fill an item
                    // came from.
                    Insert(notice.itemNew.hItem, u"alpha", 10 + fills);
                    Insert(notice.itemNew.hItem, u"beta", 20 + fills);
                    ++fills;
                } else if (notice.action == TVE_COLLAPSE) {
                    // Sent from inside the notification for the collapse under way. The branch
                    // compares with TVE_COLLAPSE alone, so an action that also carried
                    // TVE_COLLAPSERESET would not enter it again.
                    SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET,
                                 reinterpret_cast<LPARAM>(notice.itemNew.hItem));
                }
            }
            if (header.code == NM_RCLICK)
                return rightClickHandled;
            return 0;
        };
        // From here the tree has the keyboard focus.
        SetFocus(tree);
        PumpPendingMessages();
    }

    // With textOnly TRUE the rectangle covers just the label, otherwise the whole row. A failed
    // request is recorded but does not stop the test, so the caller still gets a rectangle.
    RECT RectOf(HTREEITEM item, BOOL textOnly) {
        RECT rect{};
        // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it is to fill.
        // Copying the bytes avoids writing a handle through a RECT pointer of another type.
        std::memcpy(&rect, &item, sizeof(item));
        EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rect)));
        return rect;
    }
    QPoint LabelPoint(HTREEITEM item) {
        // The rectangle is in the tree's client coordinates, while QTest wants viewport ones,
        // hence the conversion of the middle point.
        const RECT label = RectOf(item, TRUE);
        return ViewportPoint(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
    }
    // The middle of the indentation step left of the icon, where the button is drawn.
    QPoint ButtonPoint(HTREEITEM item) {
        // Walks left from the pixel beside the label, over the icon and the indentation, asking
        // the control at each step. The button is found by hit test rather than by computed
        // widths, so a change of icon size or indentation does not break the tests.
        const RECT label = RectOf(item, TRUE);
        TVHITTESTINFO hit{};
        for (int x = label.left - 1; x > 0; --x) {
            // Built anew for each pixel, because the control writes its flags and item into the
            // structure.
            hit = TVHITTESTINFO{{x, (label.top + label.bottom) / 2}, 0, nullptr};
            SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if (hit.flags == TVHT_ONITEMBUTTON)
                return ViewportPoint(hit.pt);
        }
        // The failure is not fatal: the caller goes on with the point 0,0, and its later checks
        // are likely to fail too.
        ADD_FAILURE() << "no button found";
        return {};
    }
    // Null when no item is selected.
    HTREEITEM Caret() {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    bool Expanded(HTREEITEM item) {
        TVITEMW query{};
        // TVIF_HANDLE names the item by hItem, and stateMask limits the answer to the one bit
        // wanted.
        query.mask = TVIF_HANDLE | TVIF_STATE;
        query.hItem = item;
        query.stateMask = TVIS_EXPANDED;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
        return query.state & TVIS_EXPANDED;
    }
    // Looks at top-level rows only, as the parent index is invalid: 0 is the folder, 1 the file.
    bool ViewExpanded(int row) { return View()->isExpanded(View()->model()->index(row, 0, {})); }
    HTREEITEM FirstChild(HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }

    HTREEITEM folder = nullptr;
    HTREEITEM file = nullptr;
    // How often the owner has filled an item. A second expansion that finds the children still
    // there must leave it as it was.
    int fills = 0;
    bool vetoExpansion = false;
    // The owner's answer to NM_RCLICK: nonzero means handled, and then no context menu is asked
    // for.
    LRESULT rightClickHandled = 0;
};

TEST_F(TreeViewInputTest, AClickOnTheButtonExpandsThroughTheNotificationOnly) {
    vetoExpansion = true;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ButtonPoint(folder));
    // Fatal when wrong, since without the announcement the veto was never asked and the checks
    // below would prove nothing.
    ASSERT_EQ(NoticesOf(TVN_ITEMEXPANDINGW).size(), 1u);
    EXPECT_FALSE(Expanded(folder));
    EXPECT_FALSE(ViewExpanded(0)) << "Qt must not expand ahead of the notification";

    vetoExpansion = false;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ButtonPoint(folder));
    EXPECT_TRUE(Expanded(folder));
    EXPECT_TRUE(ViewExpanded(0));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(NoticesOf(TVN_ITEMEXPANDEDW).size(), 1u);
    // The vetoed click counts as well: NM_CLICK reports the mouse, not the outcome.
    EXPECT_EQ(NoticesOf(NM_CLICK).size(), 2u);
    EXPECT_EQ(Caret(), nullptr) << "a click on the button selects nothing";

    // Collapsing by the button: the owner's reset empties the folder; the next click refills.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ButtonPoint(folder));
    EXPECT_FALSE(Expanded(folder));
    EXPECT_FALSE(ViewExpanded(0));
    EXPECT_EQ(FirstChild(folder), nullptr);
    // The first fill numbered alpha 10 and beta 20. The reset deletes the last child first, and
    // each deletion passes through TVN_DELETEITEMW, where the number is recorded.
    EXPECT_EQ(deletedNumbers, (std::vector<int>{20, 10}));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ButtonPoint(folder));
    // The reset removed the children, so this expansion is announced again and the owner fills a
    // second time.
    EXPECT_EQ(fills, 2);
    EXPECT_TRUE(ViewExpanded(0));
}

TEST_F(TreeViewInputTest, AClickOnALabelSelectsByMouse) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, LabelPoint(file));
    EXPECT_EQ(Caret(), file);
    // The action must say that the mouse did it, as an owner may treat a selection by mouse,
    // keyboard and program differently.
    const auto changed = NoticesOf(TVN_SELCHANGEDW);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].action, TVC_BYMOUSE);
    EXPECT_EQ(changed[0].newItem, file);
    EXPECT_EQ(View()->currentIndex().row(), 1);
    EXPECT_EQ(NoticesOf(NM_CLICK).size(), 1u);
}

TEST_F(TreeViewInputTest, ATipShowsTheWholeTextOfAnItemCutByTheViewsEdge) {
    const std::u16string longName =
        u"a folder whose name runs on well past the right edge of the tree view";
    // Inserted after SetUp, so the pump that follows lets the view lay out the new row before its
    // label is measured.
    HTREEITEM cut = Insert(TVI_ROOT, longName, 3);
    PumpPendingMessages();
    // The two short names fit and must give no tip; an empty string stands for that here.
    for (HTREEITEM item : {folder, file, cut}) {
        const std::u16string tip = item == cut ? longName : u"";
        EXPECT_EQ(TipAt(Viewport(), LabelPoint(item)).toStdU16String(), tip);
    }
    // Scrolled to its end, the long name is cut at the left edge instead.
    View()->horizontalScrollBar()->setValue(View()->horizontalScrollBar()->maximum());
    // After scrolling, the middle of the label need not lie inside the viewport. Only its height
    // is used, and x is taken 5 pixels inside the right edge.
    EXPECT_EQ(
        TipAt(Viewport(), QPoint(Viewport()->width() - 5, LabelPoint(cut).y())).toStdU16String(),
        longName);
}

TEST_F(TreeViewInputTest, ADoubleClickTogglesExpansion) {
    // The owner's handler runs here too: the first double click fills the folder, the second
    // collapses and empties it.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, LabelPoint(folder));
    EXPECT_EQ(NoticesOf(NM_DBLCLK).size(), 1u);
    EXPECT_TRUE(Expanded(folder));
    EXPECT_TRUE(ViewExpanded(0));
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, LabelPoint(folder));
    EXPECT_FALSE(Expanded(folder));
    EXPECT_FALSE(ViewExpanded(0));
}

TEST_F(TreeViewInputTest, ArrowKeysMoveTheCaretAndExpandAsTheDesktopTreeDoes) {
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(file)));
    // Drops the notices of the selection made by message, which would otherwise spoil the count
    // and the by-keyboard check at the end.
    notices.clear();
    struct Step {
        Qt::Key key;
        const char* expectation;
    };
    QTest::keyClick(View(), Qt::Key_Up);
    EXPECT_EQ(Caret(), folder);
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_TRUE(Expanded(folder)) << "Right expands";
    EXPECT_TRUE(ViewExpanded(0));
    EXPECT_EQ(Caret(), folder);
    // On an expanded item Right leaves the expansion alone and moves the caret.
    QTest::keyClick(View(), Qt::Key_Right);
    const HTREEITEM alpha = FirstChild(folder);
    EXPECT_EQ(Caret(), alpha) << "Right again goes to the first child";
    QTest::keyClick(View(), Qt::Key_Down);
    const HTREEITEM beta = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(alpha)));
    EXPECT_EQ(Caret(), beta);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Caret(), file);
    QTest::keyClick(View(), Qt::Key_Up);
    EXPECT_EQ(Caret(), beta);
    // Beta has no children to collapse, so Left moves up; on the expanded folder the next Left
    // collapses instead.
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_EQ(Caret(), folder) << "Left goes to the parent";
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_FALSE(Expanded(folder)) << "Left collapses";
    EXPECT_EQ(FirstChild(folder), nullptr) << "the owner's collapse reset ran";
    for (const TreeNotice& notice : NoticesOf(TVN_SELCHANGEDW))
        EXPECT_EQ(notice.action, TVC_BYKEYBOARD);
    // Eight keys, six moves: folder, alpha, beta, file, beta, folder. The first Right and the last
    // Left change only the expansion.
    EXPECT_EQ(NoticesOf(TVN_SELCHANGEDW).size(), 6u);
    EXPECT_EQ(View()->currentIndex().row(), 0);
    // Row 0 alone would also fit alpha, the folder's first child; the invalid parent shows that it
    // is the folder.
    EXPECT_FALSE(View()->currentIndex().parent().isValid());
}

// The keypad's keys, as the desktop's tree view: "*" expands the selected item and everything
// below it (each expansion announced, so an owner fills as it goes), "-" and "+" collapse and
// expand the item itself.
TEST_F(TreeViewInputTest, KeypadKeysExpandAllBelowAndExpandOrCollapseTheItem) {
    // Every expanded item gets two children with buttons, three levels deep.
    std::function<int(HTREEITEM)> depthOf = [&](HTREEITEM item) {
        // Counts the item itself and each item above it, so the folder has depth 1 and its
        // children depth 2.
        int depth = 0;
        for (HTREEITEM up = item; up; ++depth)
            up = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(up)));
        return depth;
    };
    // Replaces the owner from SetUp, so a collapse no longer empties the folder. The handler uses
    // depthOf, a local of this test, by reference; it must get no expansion after the body ends.
    answer = [&](const NMHDR& header) -> LRESULT {
        if (header.code != TVN_ITEMEXPANDINGW)
            return 0;
        const auto& notice = reinterpret_cast<const NMTREEVIEWW&>(header);
        const HTREEITEM item = notice.itemNew.hItem;
        // The check for a first child keeps a second expansion from filling the item again.
        if (notice.action == TVE_EXPAND && !FirstChild(item)) {
            // The folder (depth 1) and its children (2) get children with buttons; items at depth
            // 3 get plain leaves, which end the walk.
            const bool deeper = depthOf(item) < 3;
            Insert(item, u"one", 100 + fills, TVI_LAST, deeper ? 1 : 0);
            Insert(item, u"two", 200 + fills, TVI_LAST, deeper ? 1 : 0);
            ++fills;
        }
        return 0;
    };
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder)));
    notices.clear();
    QTest::keyClick(View(), Qt::Key_Asterisk, Qt::KeypadModifier);
    // folder, its two children and their four: seven expansions, every one announced.
    EXPECT_EQ(fills, 7);
    // The eight leaves have no button and are not announced.
    EXPECT_EQ(NoticesOf(TVN_ITEMEXPANDINGW).size(), 7u);
    // Goes down recursively, stops at items without children, and prints the depth of an item
    // found closed.
    std::function<void(HTREEITEM)> expectExpanded = [&](HTREEITEM item) {
        const HTREEITEM child = FirstChild(item);
        if (!child)
            return;
        EXPECT_TRUE(Expanded(item)) << depthOf(item);
        for (HTREEITEM at = child; at;
             at = reinterpret_cast<HTREEITEM>(
                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at))))
            expectExpanded(at);
    };
    expectExpanded(folder);
    // Folder and file, then the folder's 2 children, their 4 and the 8 leaves: 16 items.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2 + 2 + 4 + 8);
    EXPECT_FALSE(Expanded(file)) << "only below the selected item";
    EXPECT_EQ(Caret(), folder);

    QTest::keyClick(View(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(Expanded(folder));
    // The folder keeps its children this time, so their expanded state can still be asked for.
    EXPECT_TRUE(Expanded(FirstChild(folder))) << "a collapse leaves the items below as they were";
    QTest::keyClick(View(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(Expanded(folder));
    EXPECT_EQ(fills, 7) << "already filled";
    EXPECT_EQ(Caret(), folder);
}

// A tree without end (a link back to a folder above it) does not hold "*" for ever.
TEST_F(TreeViewInputTest, ExpandingAllBelowEndsInATreeWithoutEnd) {
    answer = [&](const NMHDR& header) -> LRESULT {
        // The cast precedes the test of the code, but the action and item are read only once the
        // code has matched.
        const auto& notice = reinterpret_cast<const NMTREEVIEWW&>(header);
        if (header.code == TVN_ITEMEXPANDINGW && notice.action == TVE_EXPAND &&
            !FirstChild(notice.itemNew.hItem)) {
            // Both children have buttons, so each fill gives two more items to expand and the
            // owner never runs dry. Only the control itself can end the walk.
            Insert(notice.itemNew.hItem, u"again", fills, TVI_LAST, 1);
            Insert(notice.itemNew.hItem, u"leaf", fills, TVI_LAST, 1);
            ++fills;
        }
        return 0;
    };
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder)));
    QTest::keyClick(View(), Qt::Key_Asterisk, Qt::KeypadModifier);
    // The bounds are wide on purpose: far more than a handful of levels must open, yet the walk
    // has to end. The exact limit is not fixed here.
    EXPECT_GT(fills, 1000);
    EXPECT_LE(fills, 20000);
    EXPECT_EQ(Caret(), folder);
}

TEST_F(TreeViewInputTest, TypingAPrefixSelectsByKeyboard) {
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder)));
    notices.clear();
    // Both names begin with f, so the second letter decides. The first letter alone may already
    // move the caret, hence the check of the last notice and not of a count.
    QTest::keyClicks(View(), "fi");
    EXPECT_EQ(Caret(), file);
    ASSERT_FALSE(NoticesOf(TVN_SELCHANGEDW).empty());
    EXPECT_EQ(NoticesOf(TVN_SELCHANGEDW).back().action, TVC_BYKEYBOARD);
}

TEST_F(TreeViewInputTest, ARightClickNotifiesAndAsksForTheContextMenu) {
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder)));
    MessageLog().clear();
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, LabelPoint(file));
    EXPECT_EQ(NoticesOf(NM_RCLICK).size(), 1u);
    EXPECT_EQ(Caret(), folder) << "a right click alone does not select";
    // The request goes to the parent window and names the tree in wParam.
    auto menus = LoggedOf(WM_CONTEXTMENU, top);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(tree));
    // The message carries a screen point. Its halves are read as signed numbers, since screen
    // coordinates can be negative; converted back to the client area, the point must hit the
    // clicked item.
    POINT screen{GET_X_LPARAM(menus[0].lParam), GET_Y_LPARAM(menus[0].lParam)};
    ScreenToClient(tree, &screen);
    TVHITTESTINFO hit{screen, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              file);

    rightClickHandled = 1;
    MessageLog().clear();
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, LabelPoint(file));
    EXPECT_TRUE(LoggedOf(WM_CONTEXTMENU, top).empty()) << "the parent handled NM_RCLICK";

    for (const auto& press :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        // rightClickHandled is still 1 here, yet the menu is asked for: the keyboard way does not
        // depend on the answer to NM_RCLICK.
        MessageLog().clear();
        QTest::keyClick(View(), press.first, press.second);
        menus = LoggedOf(WM_CONTEXTMENU, top);
        ASSERT_EQ(menus.size(), 1u);
        // Both halves at 0xFFFF mean that the request came from the keyboard and has no mouse
        // position.
        EXPECT_EQ(menus[0].lParam, MAKELPARAM(0xFFFF, 0xFFFF));
    }
}

// A subclass in the manner of the shell tree: it handles WM_RBUTTONDOWN itself (selecting the
// item under the cursor) and eats WM_LBUTTONDOWN when told to.
WNDPROC originalProcedure = nullptr;
// A window procedure is a plain function without access to the fixture, so the test steers and
// reads it through these variables. They outlast a test, which must set them afresh.
bool eatLeftButton = false;
std::vector<UINT> subclassSaw;

// Records a message before deciding on it, so eaten ones show up too. Its own requests go straight
// to the original procedure and are not recorded. With a single originalProcedure it can serve one
// window at a time.
LRESULT SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    subclassSaw.push_back(message);
    if (message == WM_LBUTTONDOWN && eatLeftButton)
        return 0;
    if (message == WM_RBUTTONDOWN) {
        TVHITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0, nullptr};
        CallWindowProcW(originalProcedure, window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // A press beside all items leaves hItem null, which clears the selection.
        CallWindowProcW(originalProcedure, window, TVM_SELECTITEM, TVGN_CARET,
                        reinterpret_cast<LPARAM>(hit.hItem));
        // The original procedure never sees the press, so the selection can come only from the
        // line above.
        return 0;
    }
    return CallWindowProcW(originalProcedure, window, message, wParam, lParam);
}

TEST_F(TreeViewInputTest, ASubclassThatEatsTheButtonKeepsTheClickFromSelecting) {
    // Read before the replacement below, because the subclass forwards to it from its first
    // message on.
    originalProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree, GWLP_WNDPROC));
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure));
    eatLeftButton = true;
    subclassSaw.clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, LabelPoint(file));
    // Shows that the click did arrive as a message; otherwise a click that missed the tree would
    // pass the checks below.
    EXPECT_NE(std::find(subclassSaw.begin(), subclassSaw.end(), WM_LBUTTONDOWN), subclassSaw.end());
    EXPECT_EQ(Caret(), nullptr);
    EXPECT_FALSE(View()->currentIndex().isValid()) << "Qt did not select either";
    EXPECT_TRUE(NoticesOf(TVN_SELCHANGEDW).empty());

    // The right button: the subclass selects, and the context menu still follows the release.
    MessageLog().clear();
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, LabelPoint(file));
    EXPECT_EQ(Caret(), file);
    EXPECT_EQ(View()->currentIndex().row(), 1);
    EXPECT_EQ(LoggedOf(WM_CONTEXTMENU, top).size(), 1u);

    // With the same subclass still in place, a press that is passed on selects as usual.
    eatLeftButton = false;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, LabelPoint(folder));
    EXPECT_EQ(Caret(), folder);
    // Put back so that the window is torn down with its own procedure and later messages bypass
    // the subclass.
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProcedure));
}

} // namespace
