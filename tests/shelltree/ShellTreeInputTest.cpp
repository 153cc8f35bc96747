// Real input on the tree's widget: clicks on expand buttons and the arrow keys.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>

#include "platform/win/MemoryApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/shelltree/ShellTreeFixture.h"

namespace {

using Texts = std::vector<std::u16string>;

// The folders are made before the tree, so that they are there when it first reads the Desktop.
// `alpha` gets two subfolders and with them an expand button; the window must be exposed before
// clicks and hit tests mean anything.
class ShellTreeInputTest : public ShellTreeTest {
protected:
    void SetUp() override {
        ShellTreeTest::SetUp();
        DesktopPath("alpha/inner");
        DesktopPath("alpha/outer");
        DesktopPath("Beta");
        ASSERT_TRUE(CreateTree(Tree()));
        ShowParentWindow();
    }

    QWidget* View() { return WidgetOfWindow(Tree().windowHandle); }
    // Qt delivers a scroll area's mouse events to its viewport, so clicks go here, while key
    // presses go to View.
    QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(View())->viewport(); }

    // Where the item's expand button is, in the viewport's coordinates; found by hit tests
    // along the item's row.
    bool ButtonOf(HTREEITEM item, QPoint* where) {
        RECT row{};
        if (!Tree().GetItemRect(item, &row, FALSE))
            return false;
        // The middle of the row: top 20 and bottom 40 give y = 30. The scan then moves right one
        // pixel at a time and stops at the first one on the button.
        const int y = (row.top + row.bottom) / 2;
        for (int x = row.left; x < row.right; ++x) {
            UINT flags = 0;
            if (Tree().HitTest(POINT{x, y}, &flags) == item && (flags & TVHT_ONITEMBUTTON)) {
                POINT screen{x, y};
                // The hit test works in the window's client coordinates and the click in the
                // viewport's. Going through screen coordinates allows for the two having different
                // origins.
                ClientToScreen(Tree().windowHandle, &screen);
                *where = Viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
                return true;
            }
        }
        return false;
    }
};

TEST_F(ShellTreeInputTest, ClickOnAnExpandButtonFillsTheFolderAndAgainEmptiesIt) {
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    ASSERT_TRUE(alpha);
    QPoint button;
    ASSERT_TRUE(ButtonOf(alpha, &button));
    // Taken with the top level already filled, so the growth below comes from alpha's children
    // alone: one block each for `inner` and `outer`, 2 in all.
    const long recordsBefore = GlobalLiveBlocks();

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(IsExpanded(Tree(), alpha));
    EXPECT_EQ(ChildTexts(Tree(), alpha), (Texts{u"inner", u"outer"}));
    EXPECT_EQ(GlobalLiveBlocks(), recordsBefore + 2);

    // The user's collapse throws the children away.
    ASSERT_TRUE(ButtonOf(alpha, &button));
    // The button was looked up again, since the first click has changed the tree.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(IsExpanded(Tree(), alpha));
    EXPECT_EQ(Tree().GetChildItem(alpha), nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), recordsBefore);
}

TEST_F(ShellTreeInputTest, CollapsingByClickMovesTheSelectionOutOfTheFolder) {
    const HTREEITEM alpha = ItemAt(Tree(), {u"alpha"});
    Tree().Expand(alpha, TVE_EXPAND);
    const HTREEITEM inner = ChildNamed(Tree(), alpha, u"inner");
    ASSERT_TRUE(inner);
    Tree().SelectItem(inner);
    // Drops the entry made by selecting `inner`, so that what remains comes from the collapse.
    parent.selectionChanges.clear();
    QPoint button;
    ASSERT_TRUE(ButtonOf(alpha, &button));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(Tree().GetSelectedItem(), alpha);
    // Exactly one change: the selection goes straight to the collapsed folder, with no stops on
    // the way while the children are deleted.
    EXPECT_EQ(parent.selectionChanges, std::vector<HTREEITEM>{alpha});
    EXPECT_EQ(Tree().GetChildItem(alpha), nullptr);
}

TEST_F(ShellTreeInputTest, ArrowKeysMoveTheSelectionAndTellTheParent) {
    const HTREEITEM root = Tree().GetRootItem();
    Tree().SelectItem(root);
    Tree().SetFocus();
    parent.selectionChanges.clear();
    // This local hides the fixture's `home` string for the rest of the test.
    const HTREEITEM home = ItemAt(Tree(), {u"Home"});
    const HTREEITEM computer = ItemAt(Tree(), {u"Computer"});

    // Home and Computer are the first two rows below the root, so two presses of Down reach them
    // in turn.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Tree().GetSelectedItem(), home);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Tree().GetSelectedItem(), computer);
    EXPECT_EQ(parent.selectionChanges, (std::vector<HTREEITEM>{home, computer}));

    // Right expands the selected folder (filling it), Left collapses it again.
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_TRUE(IsExpanded(Tree(), computer));
    EXPECT_EQ(ChildTexts(Tree(), computer), Texts{u"File System"});
    // Left collapses because Computer is expanded; on a collapsed item it would move to the parent
    // item. The selection stays on Computer, which is why Up then lands on Home.
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_FALSE(IsExpanded(Tree(), computer));
    EXPECT_EQ(Tree().GetChildItem(computer), nullptr);
    QTest::keyClick(View(), Qt::Key_Up);
    EXPECT_EQ(Tree().GetSelectedItem(), home);
    EXPECT_EQ(parent.selectionChanges.back(), home);
}

} // namespace
