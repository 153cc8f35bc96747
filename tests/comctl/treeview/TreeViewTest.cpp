// The tree view's messages and notifications, as the shell tree relies on them.

#include <QAbstractItemModel>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/win/ImageListQt.h"
#include "tests/comctl/treeview/TreeViewFixture.h"

namespace {

// The tests drive the tree by messages and compare the return values, the notices and the Qt model
// behind the view. They call MakeTree themselves, and the window stays hidden except where
// geometry on screen is tested.
class TreeViewTest : public TreeViewFixture {};

// Takes a pointer so that item handles, structures and image lists can all be passed without a
// cast at the call.
LRESULT Send(HWND window, UINT message, WPARAM wParam, const void* lParam) {
    return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(lParam));
}

// The item may be null for codes that start from the tree itself: TVGN_ROOT, TVGN_CARET and
// TVGN_FIRSTVISIBLE.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, code, item));
}

std::vector<HTREEITEM> ChildrenOf(HWND tree, HTREEITEM parent) {
    std::vector<HTREEITEM> children;
    // TVI_ROOT is a marker and not a real item, so its first child is asked for with TVGN_ROOT.
    // The result is a snapshot, which stays usable as a list while the tree changes.
    for (HTREEITEM child = parent == TVI_ROOT ? Next(tree, nullptr, TVGN_ROOT)
                                              : Next(tree, parent, TVGN_CHILD);
         child; child = Next(tree, child, TVGN_NEXT))
        children.push_back(child);
    return children;
}

// Returns the state just as the tree gives it, without masking it again. The exact comparisons in
// the tests therefore also check that no bit outside the mask comes back.
UINT StateOf(HWND tree, HTREEITEM item, UINT mask) {
    TVITEMW query{};
    query.mask = TVIF_HANDLE | TVIF_STATE;
    query.hItem = item;
    query.stateMask = mask;
    EXPECT_TRUE(Send(tree, TVM_GETITEMW, 0, &query));
    return query.state;
}

// Gives the cChildren value, which is not a count of the inserted items: an empty folder with a
// button reports 1.
int ReportedChildren(HWND tree, HTREEITEM item) {
    TVITEMW query{};
    query.mask = TVIF_HANDLE | TVIF_CHILDREN;
    query.hItem = item;
    EXPECT_TRUE(Send(tree, TVM_GETITEMW, 0, &query));
    return query.cChildren;
}

QPixmap SolidPixmap(QColor colour, int size = 16) {
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return pixmap;
}

TEST_F(TreeViewTest, InsertionPlacesItemsAndRelationsFollow) {
    MakeTree();
    HTREEITEM b = Insert(TVI_ROOT, u"b", 2);
    // The order grows step by step: b, then a b, then a b d, and with c placed after b finally a b
    // c d.
    HTREEITEM a = Insert(TVI_ROOT, u"a", 1, TVI_FIRST);
    HTREEITEM d = Insert(TVI_ROOT, u"d", 4, TVI_LAST);
    HTREEITEM c = Insert(TVI_ROOT, u"c", 3, b);
    HTREEITEM child = Insert(c, u"c1", 5);
    ASSERT_TRUE(a && b && c && d && child);
    EXPECT_EQ(ChildrenOf(tree, TVI_ROOT), (std::vector<HTREEITEM>{a, b, c, d}));
    EXPECT_EQ(Next(tree, nullptr, TVGN_ROOT), a);
    EXPECT_EQ(Next(tree, c, TVGN_PREVIOUS), b);
    EXPECT_EQ(Next(tree, a, TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(Next(tree, d, TVGN_NEXT), nullptr);
    EXPECT_EQ(Next(tree, child, TVGN_PARENT), c);
    EXPECT_EQ(Next(tree, a, TVGN_PARENT), nullptr);
    EXPECT_EQ(Next(tree, c, TVGN_CHILD), child);
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), nullptr);
    // The count takes in all levels: four root items and one child.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);

    // Refused: a parent that is no item, and an anchor that is not among the parent's children.
    EXPECT_EQ(Insert(reinterpret_cast<HTREEITEM>(0x1234), u"x", 9), nullptr);
    // The item a exists, but at the root and not below c. The refused insertions must leave the
    // count at 5.
    EXPECT_EQ(Insert(c, u"x", 9, a), nullptr);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);

    // Visible order walks into expanded items only.
    EXPECT_EQ(Next(tree, c, TVGN_NEXTVISIBLE), d);
    // No child count was given for c; its real child is enough to make it expandable.
    ASSERT_TRUE(Send(tree, TVM_EXPAND, TVE_EXPAND, c));
    EXPECT_EQ(Next(tree, c, TVGN_NEXTVISIBLE), child);
    EXPECT_EQ(Next(tree, child, TVGN_NEXTVISIBLE), d);
    EXPECT_EQ(Next(tree, d, TVGN_PREVIOUSVISIBLE), child);
    EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), a);
}

TEST_F(TreeViewTest, TheWrapperSpeaksTheSameMessages) {
    MakeTree();
    CTreeCtrl control;
    ASSERT_TRUE(control.Attach(tree));
    HTREEITEM root = Insert(TVI_ROOT, u"Desktop", 1, TVI_LAST, 1);
    // Far longer than a short fixed buffer, so the wrapper has to fetch the text without cutting
    // it.
    HTREEITEM child = Insert(root, std::u16string(600, u'x'), 2);
    EXPECT_EQ(control.GetRootItem(), root);
    EXPECT_EQ(control.GetChildItem(root), child);
    EXPECT_EQ(control.GetParentItem(child), root);
    EXPECT_EQ(control.GetNextSiblingItem(child), nullptr);
    EXPECT_EQ(NumberOf(static_cast<LPARAM>(control.GetItemData(child))), 2);
    EXPECT_EQ(control.GetItemText(root), CString(u"Desktop"));
    EXPECT_EQ(control.GetItemText(child).GetLength(), 600) << "long texts come back whole";
    EXPECT_TRUE(control.ItemHasChildren(root));
    EXPECT_FALSE(control.ItemHasChildren(child));
    EXPECT_TRUE(control.Expand(root, TVE_EXPAND));
    EXPECT_EQ(control.GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(control.SelectItem(child));
    EXPECT_EQ(control.GetSelectedItem(), child);
    EXPECT_TRUE(control.EnsureVisible(child));
    RECT rect{};
    EXPECT_TRUE(control.GetItemRect(child, &rect, FALSE));
    UINT flags = 0;
    EXPECT_EQ(
        control.HitTest(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, &flags),
        child);
    // The call returns the previous time: 300 at the start, then the 100 set here.
    EXPECT_EQ(control.SetScrollTime(100), 300u);
    EXPECT_EQ(control.SetScrollTime(50), 100u);
    EXPECT_EQ(control.GetCount(), 2u);
    EXPECT_TRUE(control.DeleteItem(child));
    EXPECT_EQ(control.GetCount(), 1u);
    EXPECT_TRUE(control.DeleteAllItems());
    EXPECT_EQ(control.GetCount(), 0u);
    // Gives the window back before `control` goes out of scope; the fixture destroys it.
    control.Detach();
}

TEST_F(TreeViewTest, ADeletedItemsHandleIsRefusedEverywhereAndNeverComesBack) {
    MakeTree();
    HTREEITEM gone = Insert(TVI_ROOT, u"gone", 1);
    HTREEITEM kept = Insert(TVI_ROOT, u"kept", 2);
    // The handle variable keeps its old value after this, and the calls below offer it to the tree
    // in every role: item, parent, and handle inside a rectangle.
    ASSERT_TRUE(Send(tree, TVM_DELETEITEM, 0, gone));
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_CHILDREN;
    item.hItem = gone;
    EXPECT_FALSE(Send(tree, TVM_GETITEMW, 0, &item));
    EXPECT_FALSE(Send(tree, TVM_SETITEMW, 0, &item));
    EXPECT_FALSE(Send(tree, TVM_EXPAND, TVE_EXPAND, gone));
    EXPECT_FALSE(Send(tree, TVM_SELECTITEM, TVGN_CARET, gone));
    EXPECT_FALSE(Send(tree, TVM_ENSUREVISIBLE, 0, gone));
    EXPECT_FALSE(Send(tree, TVM_DELETEITEM, 0, gone));
    EXPECT_EQ(Next(tree, gone, TVGN_NEXT), nullptr);
    EXPECT_EQ(Insert(gone, u"child", 3), nullptr);
    RECT rect{};
    // The handle travels in the first bytes of the rectangle; see RectOf in the input tests for
    // the same step.
    std::memcpy(&rect, &gone, sizeof(gone));
    EXPECT_FALSE(Send(tree, TVM_GETITEMRECT, FALSE, &rect));
    // Inserting and deleting in turn invites the reuse of a freed handle. If one came back, an
    // owner still holding the old handle would reach the wrong item.
    for (int round = 0; round < 50; ++round) {
        HTREEITEM fresh = Insert(TVI_ROOT, u"fresh", 10 + round);
        EXPECT_NE(fresh, gone);
        ASSERT_TRUE(Send(tree, TVM_DELETEITEM, 0, fresh));
    }
    EXPECT_EQ(ChildrenOf(tree, TVI_ROOT), std::vector<HTREEITEM>{kept});
}

// Builds the same six items for each way of deletion: a with a1 (and a11 below it) and a2, and b
// with b1. The record numbers show the order of the notices.
TEST_F(TreeViewTest, EveryDeletedItemIsAnnouncedOnceChildrenFirst) {
    enum class Way { oneItem, allItems, destroyWindow };
    for (Way way : {Way::oneItem, Way::allItems, Way::destroyWindow}) {
        SCOPED_TRACE(static_cast<int>(way));
        // The three rounds share one fixture, so the lists must be emptied or the notices of the
        // previous round would be counted again.
        notices.clear();
        deletedNumbers.clear();
        MakeTree();
        HTREEITEM a = Insert(TVI_ROOT, u"a", 1);
        HTREEITEM a1 = Insert(a, u"a1", 11);
        Insert(a1, u"a11", 111);
        Insert(a, u"a2", 12);
        HTREEITEM b = Insert(TVI_ROOT, u"b", 2);
        Insert(b, u"b1", 21);
        switch (way) {
        case Way::oneItem:
            ASSERT_TRUE(Send(tree, TVM_DELETEITEM, 0, a));
            // Siblings go from last to first and children before their parent: a2 is 12, then a11
            // with 111 before a1 with 11, and a with 1 at the end.
            EXPECT_EQ(deletedNumbers, (std::vector<int>{12, 111, 11, 1}));
            EXPECT_EQ(ChildrenOf(tree, TVI_ROOT), std::vector<HTREEITEM>{b});
            deletedNumbers.clear();
            DestroyWindow(tree);
            // Only b and its child are left, and destroying the window announces them in the same
            // manner.
            EXPECT_EQ(deletedNumbers, (std::vector<int>{21, 2}));
            break;
        case Way::allItems:
            ASSERT_TRUE(Send(tree, TVM_DELETEITEM, 0, TVI_ROOT));
            EXPECT_EQ(deletedNumbers, (std::vector<int>{21, 2, 12, 111, 11, 1}));
            EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
            deletedNumbers.clear();
            DestroyWindow(tree);
            // The items were announced when they were deleted, so the destruction must not
            // announce them again.
            EXPECT_TRUE(deletedNumbers.empty());
            break;
        case Way::destroyWindow:
            DestroyWindow(tree);
            // Same order as deleting all items at once: the branch of b first, then that of a.
            EXPECT_EQ(deletedNumbers, (std::vector<int>{21, 2, 12, 111, 11, 1}));
            break;
        }
        for (const TreeNotice& notice : NoticesOf(TVN_DELETEITEMW))
            EXPECT_TRUE(notice.oldItem);
        EXPECT_FALSE(IsWindow(tree));
    }
}

TEST_F(TreeViewTest, AnOwnerThatDeletesDuringTheNoticeCausesNoSecondNotice) {
    MakeTree();
    HTREEITEM parent = Insert(TVI_ROOT, u"p", 1);
    HTREEITEM child = Insert(parent, u"c", 2);
    // The deletion of c is announced and logs 2. The answer then deletes p, whose notice logs 1
    // and asks for p's deletion once more from within. Neither item may be announced twice, or its
    // record would be freed twice.
    answer = [&](const NMHDR& header) -> LRESULT {
        if (header.code == TVN_DELETEITEMW)
            SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(parent));
        return 0;
    };
    EXPECT_TRUE(Send(tree, TVM_DELETEITEM, 0, child));
    // The function refers to a local variable, so it is removed before the test returns.
    answer = nullptr;
    EXPECT_EQ(deletedNumbers, (std::vector<int>{2, 1}));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViewTest, ExpandingAnnouncesFirstAndAVetoForbidsIt) {
    MakeTree();
    HTREEITEM folder = Insert(TVI_ROOT, u"folder", 1, TVI_LAST, 1);
    HTREEITEM empty = Insert(TVI_ROOT, u"empty", 2, TVI_LAST, 0);
    bool veto = true;
    answer = [&](const NMHDR& header) -> LRESULT {
        if (header.code != TVN_ITEMEXPANDINGW)
            return 0;
        if (veto)
            return 1;
        // The owner fills the item while it is announced, as the shell tree does.
        const auto& tree = reinterpret_cast<const NMTREEVIEWW&>(header);
        // The local name `tree` is the notice record here. Insert is a method and still sends to
        // the fixture's window.
        Insert(tree.itemNew.hItem, u"sub", 10);
        return 0;
    };
    EXPECT_FALSE(Send(tree, TVM_EXPAND, TVE_EXPAND, folder));
    EXPECT_EQ(StateOf(tree, folder, TVIS_EXPANDED), 0u);
    ASSERT_EQ(NoticesOf(TVN_ITEMEXPANDINGW).size(), 1u);
    // A vetoed expansion has its first notice and no second one, and the state bit stays off.
    EXPECT_TRUE(NoticesOf(TVN_ITEMEXPANDEDW).empty());
    const TreeNotice first = NoticesOf(TVN_ITEMEXPANDINGW)[0];
    EXPECT_EQ(first.action, TVE_EXPAND);
    EXPECT_EQ(first.newItem, folder);
    // The notice holds a pointer to the item's block. It can be read this late because the item
    // has not been deleted.
    EXPECT_EQ(NumberOf(first.newParam), 1);
    EXPECT_EQ(first.newState & TVIS_EXPANDED, 0u);

    veto = false;
    EXPECT_TRUE(Send(tree, TVM_EXPAND, TVE_EXPAND, folder));
    // TVIS_EXPANDEDONCE stays set after a collapse. It marks an item whose expansion by message
    // needs no further announcement.
    EXPECT_EQ(StateOf(tree, folder, TVIS_EXPANDED | TVIS_EXPANDEDONCE),
              TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    ASSERT_EQ(NoticesOf(TVN_ITEMEXPANDEDW).size(), 1u);
    EXPECT_EQ(NoticesOf(TVN_ITEMEXPANDEDW)[0].newItem, folder);
    EXPECT_EQ(ChildrenOf(tree, folder).size(), 1u);
    EXPECT_TRUE(View()->isExpanded(View()->model()->index(0, 0, {})));
    // Already expanded: nothing happens.
    EXPECT_FALSE(Send(tree, TVM_EXPAND, TVE_EXPAND, folder));

    notices.clear();
    // There is nothing to open, so the message is refused before any notice goes out.
    EXPECT_FALSE(Send(tree, TVM_EXPAND, TVE_EXPAND, empty)) << "no children and cChildren 0";
    EXPECT_TRUE(notices.empty());

    // Toggle collapses; a message does not announce an item that was expanded before.
    EXPECT_TRUE(Send(tree, TVM_EXPAND, TVE_TOGGLE, folder));
    EXPECT_EQ(StateOf(tree, folder, TVIS_EXPANDED), 0u);
    EXPECT_FALSE(View()->isExpanded(View()->model()->index(0, 0, {})));
    EXPECT_TRUE(Send(tree, TVM_EXPAND, TVE_TOGGLE, folder));
    EXPECT_EQ(StateOf(tree, folder, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_TRUE(NoticesOf(TVN_ITEMEXPANDINGW).empty());
    // Without a notice the owner did not fill the folder again; a second "sub" would make this 2.
    EXPECT_EQ(ChildrenOf(tree, folder).size(), 1u);
}

TEST_F(TreeViewTest, CollapseResetDeletesTheChildrenAndTheNextExpansionRefills) {
    MakeTree();
    HTREEITEM folder = Insert(TVI_ROOT, u"folder", 1, TVI_LAST, 1);
    int fills = 0;
    answer = [&](const NMHDR& header) -> LRESULT {
        if (header.code == TVN_ITEMEXPANDINGW &&
            reinterpret_cast<const NMTREEVIEWW&>(header).action == TVE_EXPAND) {
            ++fills;
            // The first fill numbers its items 101 and 102, the second 201 and 202.
            Insert(folder, u"one", 100 * fills + 1);
            Insert(folder, u"two", 100 * fills + 2);
        }
        return 0;
    };
    ASSERT_TRUE(Send(tree, TVM_EXPAND, TVE_EXPAND, folder));
    const std::vector<HTREEITEM> firstChildren = ChildrenOf(tree, folder);
    ASSERT_EQ(firstChildren.size(), 2u);
    // Puts the caret on an item that the reset is about to delete, so that the tree has to find it
    // a new place.
    ASSERT_TRUE(Send(tree, TVM_SELECTITEM, TVGN_CARET, firstChildren[1]));

    EXPECT_TRUE(Send(tree, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, folder));
    EXPECT_EQ(deletedNumbers, (std::vector<int>{102, 101}));
    EXPECT_TRUE(ChildrenOf(tree, folder).empty());
    // TVIS_EXPANDEDONCE must go as well. If it stayed, the next expansion would not be announced
    // and the folder would remain empty.
    EXPECT_EQ(StateOf(tree, folder, TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), folder) << "the caret leaves the collapsed part";
    // The count of 1 was given at insertion, so it outlives the children and the folder can be
    // opened again.
    EXPECT_EQ(ReportedChildren(tree, folder), 1) << "the expand button stays";

    ASSERT_TRUE(Send(tree, TVM_EXPAND, TVE_EXPAND, folder));
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(ChildrenOf(tree, folder).size(), 2u);
    // The refilled items are new ones: none may have a handle from the first fill, which the owner
    // could still hold.
    for (HTREEITEM child : ChildrenOf(tree, folder))
        EXPECT_TRUE(std::find(firstChildren.begin(), firstChildren.end(), child) ==
                    firstChildren.end());
}

int CompareNumbers(LPARAM first, LPARAM second, LPARAM sortData) {
    // The sort data is the address of the caller's counter, so it must be valid whenever the tree
    // calls this function.
    ++*reinterpret_cast<int*>(sortData);
    // Tens only: items with equal tens keep their order.
    return reinterpret_cast<const TestRecord*>(first)->number / 10 -
           reinterpret_cast<const TestRecord*>(second)->number / 10;
}

// The tens of the inserted numbers are 3 1 3 1 2 3 2. A stable sort puts 12 before 11, 22 before
// 21, and 31, 33, 32 in the order of their insertion.
TEST_F(TreeViewTest, SortingChildrenUsesTheCallbackIsStableAndStaysOneLevel) {
    MakeTree();
    HTREEITEM parent = Insert(TVI_ROOT, u"p", 0);
    for (int number : {31, 12, 33, 11, 22, 32, 21})
        Insert(parent, u"n", number);
    // Keeps the handle of item 31 before the sort. Handles stay with their items, so it can be
    // used again when the order has changed.
    HTREEITEM first = ChildrenOf(tree, parent)[0];
    Insert(first, u"g", 95);
    Insert(first, u"g", 15);
    int calls = 0;
    TVSORTCB sort{parent, CompareNumbers, reinterpret_cast<LPARAM>(&calls)};
    ASSERT_TRUE(Send(tree, TVM_SORTCHILDRENCB, 0, &sort));
    EXPECT_GT(calls, 0);
    std::vector<int> order;
    for (HTREEITEM child : ChildrenOf(tree, parent)) {
        TVITEMW item{};
        item.mask = TVIF_HANDLE | TVIF_PARAM;
        item.hItem = child;
        Send(tree, TVM_GETITEMW, 0, &item);
        order.push_back(NumberOf(item.lParam));
    }
    EXPECT_EQ(order, (std::vector<int>{12, 11, 22, 21, 31, 33, 32}));
    std::vector<int> grandchildren;
    for (HTREEITEM child : ChildrenOf(tree, first)) {
        TVITEMW item{};
        item.mask = TVIF_HANDLE | TVIF_PARAM;
        item.hItem = child;
        Send(tree, TVM_GETITEMW, 0, &item);
        grandchildren.push_back(NumberOf(item.lParam));
    }
    // Sorted by tens these would be 15 and 95; the old order shows that the sort stayed on one
    // level.
    EXPECT_EQ(grandchildren, (std::vector<int>{95, 15})) << "not recursive";

    TVSORTCB roots{TVI_ROOT, CompareNumbers, reinterpret_cast<LPARAM>(&calls)};
    EXPECT_TRUE(Send(tree, TVM_SORTCHILDRENCB, 0, &roots));
    // The sort data is 0 here, which the comparison could not use. The unknown parent has to be
    // refused before anything is compared.
    TVSORTCB stale{reinterpret_cast<HTREEITEM>(0x77), CompareNumbers, 0};
    EXPECT_FALSE(Send(tree, TVM_SORTCHILDRENCB, 0, &stale));
}

TEST_F(TreeViewTest, ChildrenCountDecidesTheExpandButton) {
    MakeTree();
    HTREEITEM withButton = Insert(TVI_ROOT, u"folder", 1, TVI_LAST, 1);
    HTREEITEM plain = Insert(TVI_ROOT, u"file", 2);
    HTREEITEM filled = Insert(TVI_ROOT, u"filled", 3);
    Insert(filled, u"sub", 4);
    QAbstractItemModel* model = View()->model();
    EXPECT_TRUE(model->hasChildren(model->index(0, 0, {})));
    EXPECT_FALSE(model->hasChildren(model->index(1, 0, {})));
    EXPECT_TRUE(model->hasChildren(model->index(2, 0, {})));
    EXPECT_EQ(ReportedChildren(tree, withButton), 1);
    EXPECT_EQ(ReportedChildren(tree, plain), 0);
    // No count was given for this item; the 1 comes from its real child.
    EXPECT_EQ(ReportedChildren(tree, filled), 1);
    // The spy starts after the insertions, so its count belongs to the change of cChildren alone.
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = withButton;
    item.cChildren = 0;
    ASSERT_TRUE(Send(tree, TVM_SETITEMW, 0, &item));
    EXPECT_FALSE(model->hasChildren(model->index(0, 0, {})));
    EXPECT_EQ(ReportedChildren(tree, withButton), 0);
    EXPECT_EQ(layouts.count(), 1) << "the view lays the button out again";
    // With the count at 0 and no real children the item can no longer be expanded.
    EXPECT_FALSE(Send(tree, TVM_EXPAND, TVE_EXPAND, withButton));
}

TEST_F(TreeViewTest, StateBitsRoundTripAndTheOverlayIsDrawn) {
    MakeTree();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_EQ(ImageListAdd(list, QIcon(SolidPixmap(Qt::red))), 0);
    ASSERT_EQ(ImageListAdd(list, QIcon(SolidPixmap(Qt::green))), 1);
    QPixmap emblem(16, 16);
    emblem.fill(Qt::transparent);
    {
        QPainter painter(&emblem);
        // Covers the lower left quarter, x 0 to 7 and y 8 to 15. The point (2, 12) tested below
        // lies inside it, and (12, 2) lies outside and shows the icon itself.
        painter.fillRect(0, 8, 8, 8, Qt::blue);
    }
    ASSERT_EQ(ImageListAdd(list, QIcon(emblem)), 2);
    // Makes image 2 overlay number 1. Items name an overlay by this number and not by the image
    // index.
    ASSERT_TRUE(ImageList_SetOverlayImage(list, 2, 1));
    EXPECT_EQ(Send(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, list), 0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)),
              list);

    std::u16string text = u"shared";
    // Inserted without the fixture's Insert in order to pass state bits. The item has no record,
    // so its lParam is 0 and the fixture frees nothing for it.
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = text.data();
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 1;
    // The overlay number sits in bits 8 to 11 of the state, so overlay 1 is 1 shifted left by 8,
    // which is 0x100.
    insert.item.state = 0x100;
    insert.item.stateMask = TVIS_OVERLAYMASK;
    HTREEITEM shared = reinterpret_cast<HTREEITEM>(Send(tree, TVM_INSERTITEMW, 0, &insert));
    ASSERT_TRUE(shared);
    EXPECT_EQ(StateOf(tree, shared, TVIS_OVERLAYMASK), 0x100u);
    EXPECT_EQ(StateOf(tree, shared, TVIS_OVERLAYMASK | TVIS_BOLD), 0x100u);

    const QModelIndex index = View()->model()->index(0, 0, {});
    // Reads the decoration anew at each call, so the same expression shows the picture after every
    // change.
    const auto drawn = [&] {
        return View()->model()->data(index, Qt::DecorationRole).value<QPixmap>().toImage();
    };
    EXPECT_EQ(drawn(), ImageListPixmap(list, 0, 1).toImage());
    EXPECT_EQ(drawn().pixelColor(2, 12), QColor(Qt::blue)) << "the overlay lies on the icon";
    EXPECT_EQ(drawn().pixelColor(12, 2), QColor(Qt::red));
    ASSERT_TRUE(Send(tree, TVM_SELECTITEM, TVGN_CARET, shared));
    EXPECT_EQ(StateOf(tree, shared, TVIS_SELECTED | TVIS_OVERLAYMASK), TVIS_SELECTED | 0x100u);
    // The caret makes the tree use iSelectedImage, which is image 1 and green.
    EXPECT_EQ(drawn().pixelColor(12, 2), QColor(Qt::green)) << "selected image";
    EXPECT_EQ(drawn().pixelColor(2, 12), QColor(Qt::blue)) << "with the overlay";

    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_STATE;
    change.hItem = shared;
    change.state = 0;
    // The mask limits the change to the overlay bits. The item stays selected, which is why the
    // point below turns green and not red.
    change.stateMask = TVIS_OVERLAYMASK;
    ASSERT_TRUE(Send(tree, TVM_SETITEMW, 0, &change));
    EXPECT_EQ(StateOf(tree, shared, 0xFFFF) & TVIS_OVERLAYMASK, 0u);
    EXPECT_EQ(drawn().pixelColor(2, 12), QColor(Qt::green));

    HIMAGELIST other = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // Setting a list returns the one it replaces, as the first call returned 0 when there was
    // none.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(Send(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, other)),
              list);
    // The tree is destroyed before the image lists it uses.
    DestroyWindow(tree);
    // The lists belong to the caller and outlive the view.
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    ImageList_Destroy(other);
    ImageList_Destroy(list);
}

TEST_F(TreeViewTest, HitTestsAndItemRectsAgreeInClientCoordinates) {
    MakeTree();
    // Shown and active, so that the items have been laid out before their rectangles are read.
    ShowTop();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageListAdd(list, QIcon(SolidPixmap(Qt::red)));
    ImageListAdd(list, QIcon(SolidPixmap(Qt::green)));
    Send(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, list);
    HTREEITEM folder = Insert(TVI_ROOT, u"folder", 1, TVI_LAST, 1);
    HTREEITEM file = Insert(TVI_ROOT, u"file", 2);
    HTREEITEM hidden = Insert(folder, u"inner", 3);
    RECT probe{};
    std::memcpy(&probe, &hidden, sizeof(hidden));
    EXPECT_FALSE(Send(tree, TVM_GETITEMRECT, FALSE, &probe)) << "inside a collapsed item";

    struct Case {
        HTREEITEM item;
        UINT indentFlag; // what the indentation step just left of the icon reports
    };
    // The folder's child count gives it a button; the file has none and reports plain indentation
    // in the same place.
    for (const Case& test : {Case{folder, TVHT_ONITEMBUTTON}, Case{file, TVHT_ONITEMINDENT}}) {
        RECT row{};
        RECT label{};
        std::memcpy(&row, &test.item, sizeof(test.item));
        std::memcpy(&label, &test.item, sizeof(test.item));
        ASSERT_TRUE(Send(tree, TVM_GETITEMRECT, FALSE, &row));
        ASSERT_TRUE(Send(tree, TVM_GETITEMRECT, TRUE, &label));
        EXPECT_LE(row.left, label.left);
        EXPECT_LT(label.left, label.right);
        EXPECT_LE(label.right, row.right);
        EXPECT_EQ(label.top, row.top);
        EXPECT_EQ(label.bottom, row.bottom);
        const int middle = (row.top + row.bottom) / 2;
        // Besides returning the flags it checks that the message's result and hItem name the same
        // item at every point tried.
        const auto hitAt = [&](int x) {
            TVHITTESTINFO hit{{x, middle}, 0, nullptr};
            const auto found = reinterpret_cast<HTREEITEM>(Send(tree, TVM_HITTEST, 0, &hit));
            EXPECT_EQ(found, test.item) << x;
            EXPECT_EQ(hit.hItem, found);
            return hit.flags;
        };
        EXPECT_EQ(hitAt((label.left + label.right) / 2), TVHT_ONITEMLABEL);
        EXPECT_EQ(hitAt(label.left), TVHT_ONITEMLABEL);
        // The right edge of a rectangle is exclusive, so the last pixel of the label is right - 1.
        EXPECT_EQ(hitAt(label.right - 1), TVHT_ONITEMLABEL);
        EXPECT_EQ(hitAt(label.right + 5), TVHT_ONITEMRIGHT);
        // Leftwards from the label: the icon, then the indentation step with the button.
        std::vector<UINT> regions;
        // Adds a region only when it differs from the last one, so a run of equal pixels becomes
        // one entry. A stray gap or a mixed order would add entries and fail the comparison below.
        for (int x = label.left - 1; x > row.left; --x)
            if (const UINT flags = hitAt(x); regions.empty() || regions.back() != flags)
                regions.push_back(flags);
        EXPECT_EQ(regions, (std::vector<UINT>{TVHT_ONITEMICON, test.indentFlag}));
    }
    // The folder is collapsed and two rows are showing, so a point 240 pixels down is below the
    // last item though still inside the tree.
    TVHITTESTINFO below{{40, 240}, 0, nullptr};
    EXPECT_EQ(Send(tree, TVM_HITTEST, 0, &below), 0);
    EXPECT_EQ(below.flags, TVHT_NOWHERE);
    // A point left of the client area. This tree answers it like empty space, with TVHT_NOWHERE.
    TVHITTESTINFO outside{{-5, 5}, 0, nullptr};
    EXPECT_EQ(Send(tree, TVM_HITTEST, 0, &outside), 0);
    EXPECT_EQ(outside.flags, TVHT_NOWHERE);
    DestroyWindow(tree);
    ImageList_Destroy(list);
}

TEST_F(TreeViewTest, DrawingSwitchedOffHoldsModelSignalsForOneReset) {
    MakeTree();
    HTREEITEM parent = Insert(TVI_ROOT, u"parent", 0, TVI_LAST, 1);
    // The spies start when the parent already exists, so the counts begin at zero for the part
    // with drawing switched off.
    QAbstractItemModel* model = View()->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    constexpr int kCount = 10000;
    std::vector<int> numbers(kCount);
    std::iota(numbers.begin(), numbers.end(), 0);
    // The fixed seed gives the same shuffled order in every run with the same library.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    // CompareNumbers drops the last digit, so the factor 10 keeps all items distinct: 9999 becomes
    // 99990 and compares as 9999.
    for (int number : numbers)
        ASSERT_TRUE(Insert(parent, u"child", number * 10));
    Send(tree, TVM_EXPAND, TVE_EXPAND, parent);
    int calls = 0;
    TVSORTCB sort{parent, CompareNumbers, reinterpret_cast<LPARAM>(&calls)};
    ASSERT_TRUE(Send(tree, TVM_SORTCHILDRENCB, 0, &sort));
    // The base 2 logarithm of 10000 is about 13.3, rounded up to 14. The limit is 280000 calls,
    // while a quadratic sort would need tens of millions.
    EXPECT_LT(calls, 2 * kCount * 14) << "n log n comparisons";
    EXPECT_EQ(inserted.count() + removed.count() + resets.count() + layouts.count(), 0);
    // Switching drawing on again replaces all the withheld signals by a single reset; the 10000
    // insertions are not reported one by one afterwards.
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    const QModelIndex parentIndex = model->index(0, 0, {});
    EXPECT_EQ(model->rowCount(parentIndex), kCount);
    EXPECT_TRUE(View()->isExpanded(parentIndex)) << "expansion survives the reset";
    EXPECT_EQ(model->index(kCount - 1, 0, parentIndex).data().toString(), QStringLiteral("child"));
    HTREEITEM last = ChildrenOf(tree, parent).back();
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = last;
    Send(tree, TVM_GETITEMW, 0, &item);
    // The last item holds 9999 times 10, which shows that the sort was carried out while drawing
    // was off.
    EXPECT_EQ(NumberOf(item.lParam), (kCount - 1) * 10);

    // Drawing on: each change is a signal of its own.
    Insert(TVI_ROOT, u"a", 1);
    Insert(TVI_ROOT, u"b", 2);
    EXPECT_EQ(inserted.count(), 2);
    // The last root item is b, so one row goes and no second reset may follow.
    Send(tree, TVM_DELETEITEM, 0, ChildrenOf(tree, TVI_ROOT).back());
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW));
}

TEST_F(TreeViewTest, SelectionAnnouncesChangingAndChangedAndCanBeVetoed) {
    MakeTree();
    HTREEITEM a = Insert(TVI_ROOT, u"a", 1);
    HTREEITEM b = Insert(TVI_ROOT, u"b", 2);
    HTREEITEM c = Insert(TVI_ROOT, u"c", 3);
    // This first selection goes from no item to a, so index 1 in the lists below is the step from
    // a to b.
    ASSERT_TRUE(Send(tree, TVM_SELECTITEM, TVGN_CARET, a));
    ASSERT_TRUE(Send(tree, TVM_SELECTITEM, TVGN_CARET, b));
    const std::vector<TreeNotice> changing = NoticesOf(TVN_SELCHANGINGW);
    const std::vector<TreeNotice> changed = NoticesOf(TVN_SELCHANGEDW);
    ASSERT_EQ(changing.size(), 2u);
    ASSERT_EQ(changed.size(), 2u);
    // A selection made by message reports neither mouse nor keyboard as its cause.
    EXPECT_EQ(changed[1].action, TVC_UNKNOWN);
    EXPECT_EQ(changed[1].oldItem, a);
    EXPECT_EQ(NumberOf(changed[1].oldParam), 1);
    EXPECT_EQ(changed[1].newItem, b);
    EXPECT_EQ(NumberOf(changed[1].newParam), 2);
    EXPECT_TRUE(changed[1].newState & TVIS_SELECTED);
    EXPECT_EQ(StateOf(tree, b, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_EQ(StateOf(tree, a, TVIS_SELECTED), 0u);
    EXPECT_EQ(View()->currentIndex().row(), 1);

    // The comparison gives 1 for TVN_SELCHANGINGW, which is the veto, and 0 for all other codes.
    answer = [](const NMHDR& header) -> LRESULT { return header.code == TVN_SELCHANGINGW; };
    EXPECT_FALSE(Send(tree, TVM_SELECTITEM, TVGN_CARET, c));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b);
    // Still the two changes from before: after a veto the second notice is not sent.
    EXPECT_EQ(NoticesOf(TVN_SELCHANGEDW).size(), 2u);
    // The veto has to be gone before b is deleted, since the caret must then be free to move.
    answer = nullptr;

    // Deleting the caret moves it to the next sibling.
    ASSERT_TRUE(Send(tree, TVM_DELETEITEM, 0, b));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), c);
    // A null item is a valid request here and clears the selection, in the tree as well as in Qt's
    // model.
    ASSERT_TRUE(Send(tree, TVM_SELECTITEM, TVGN_CARET, nullptr));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), nullptr);
    EXPECT_EQ(NoticesOf(TVN_SELCHANGEDW).back().newItem, nullptr);
    EXPECT_FALSE(View()->currentIndex().isValid());
    EXPECT_TRUE(View()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(TreeViewTest, EnsureVisibleExpandsTheAncestorsThroughTheirNotices) {
    MakeTree();
    HTREEITEM top = Insert(TVI_ROOT, u"top", 1);
    HTREEITEM middle = Insert(top, u"middle", 2);
    HTREEITEM leaf = Insert(middle, u"leaf", 3);
    // Many more rows than fit into the tree's height, so that the view has something to scroll.
    for (int index = 0; index < 40; ++index)
        Insert(TVI_ROOT, u"filler", 10 + index);
    // Drawing is off during the request, so the tree must still expand and scroll correctly when
    // it is switched on again.
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    EXPECT_TRUE(Send(tree, TVM_ENSUREVISIBLE, 0, leaf));
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    const std::vector<TreeNotice> expanding = NoticesOf(TVN_ITEMEXPANDINGW);
    ASSERT_EQ(expanding.size(), 2u);
    // The outer ancestor comes first, which gives an owner the chance to fill each level before
    // the next one is opened.
    EXPECT_EQ(expanding[0].newItem, top);
    EXPECT_EQ(expanding[1].newItem, middle);
    EXPECT_EQ(Next(tree, middle, TVGN_NEXTVISIBLE), leaf);
    RECT rect{};
    std::memcpy(&rect, &leaf, sizeof(leaf));
    // The rectangle is refused for an item inside a collapsed parent, so success shows that both
    // ancestors are open.
    EXPECT_TRUE(Send(tree, TVM_GETITEMRECT, FALSE, &rect));
}

TEST_F(TreeViewTest, TextIsCutToTheCallersBuffer) {
    MakeTree();
    HTREEITEM item = Insert(TVI_ROOT, u"abcdef", 1);
    // Filled with letters, so that a missing terminator would show in the comparison.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    TVITEMW query{};
    query.mask = TVIF_HANDLE | TVIF_TEXT;
    query.hItem = item;
    query.pszText = buffer;
    query.cchTextMax = 4;
    ASSERT_TRUE(Send(tree, TVM_GETITEMW, 0, &query));
    // The size of 4 includes the terminator, which leaves room for three of the six characters.
    EXPECT_EQ(std::u16string(buffer), u"abc");
    std::u16string renamed = u"renamed";
    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_TEXT;
    change.hItem = item;
    change.pszText = renamed.data();
    ASSERT_TRUE(Send(tree, TVM_SETITEMW, 0, &change));
    EXPECT_EQ(View()->model()->index(0, 0, {}).data().toString(), QStringLiteral("renamed"));
    // Asks a dialog to leave arrow keys and characters to the tree, which needs them to move the
    // caret and to find items by typing.
    EXPECT_EQ(SendMessageW(tree, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

} // namespace
