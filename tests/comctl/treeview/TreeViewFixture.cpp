/*
 * Builds a top-level window with a tree view child and catches the WM_NOTIFY messages sent to it.
 * The handler stores a notice, logs a deleted item's number, lets `answer` choose the result and
 * frees the item's block last. Insert allocates that block, so a successful insertion hands it to
 * the tree and the deletion notice ends its life. SetUp must run before MakeTree, which needs
 * `top` as parent, and MakeTree before Insert and the view helpers, which work on `tree`.
 */
#include "tests/comctl/treeview/TreeViewFixture.h"

#include <QTest>

void TreeViewFixture::SetUp() {
    ReleasedResourcesTest::SetUp();
    RegisterTestWindowClasses();
    PumpPendingMessages();
    windowsAtStart = LiveWindowCount();
    MessageLog().clear();
    TestWindowHandler() = [this](HWND, UINT message, WPARAM,
                                 LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY)
            return std::nullopt;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        TreeNotice notice{header->code, 0, nullptr, 0, nullptr, 0, 0};
        // These codes carry an NMTREEVIEWW. For others, such as NM_CLICK, the record may be a bare
        // NMHDR, so nothing past the header is read and the remaining fields stay zero.
        const bool treeRecord = header->code == TVN_DELETEITEMW ||
                                header->code == TVN_ITEMEXPANDINGW ||
                                header->code == TVN_ITEMEXPANDEDW ||
                                header->code == TVN_SELCHANGINGW || header->code == TVN_SELCHANGEDW;
        if (treeRecord) {
            const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            notice = {header->code,         tree->action,        tree->itemOld.hItem,
                      tree->itemOld.lParam, tree->itemNew.hItem, tree->itemNew.lParam,
                      tree->itemNew.state};
        }
        notices.push_back(notice);
        const auto* record = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (header->code == TVN_DELETEITEMW && record->itemOld.lParam)
            deletedNumbers.push_back(NumberOf(record->itemOld.lParam));
        // The number is logged and the block not yet freed, so `answer` may still read the record.
        // It may also send messages that bring nested notices, which are logged after this one.
        LRESULT result = answer ? answer(*header) : 0;
        if (header->code == TVN_DELETEITEMW && record->itemOld.lParam)
            GlobalFree(reinterpret_cast<HGLOBAL>(record->itemOld.lParam));
        return result;
    };
    top =
        CreateWindowExW(0, kTestWindowClass, u"Tree test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                        20, 20, 400, 320, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(top);
}

void TreeViewFixture::TearDown() {
    // The tree goes down with its parent while the handler is still installed, because the
    // deletion notices free the records. The handler captures `this`, so it is cleared afterwards.
    if (IsWindow(top))
        DestroyWindow(top);
    PumpPendingMessages();
    TestWindowHandler() = nullptr;
    answer = nullptr;
    EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "a window outlived its test";
    MessageLog().clear();
    ReleasedResourcesTest::TearDown();
}

HWND TreeViewFixture::MakeTree(DWORD style) {
    tree = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10,
                           10, 300, 260, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)),
                           GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(tree);
    return tree;
}

HTREEITEM TreeViewFixture::Insert(HTREEITEM parent, const std::u16string& text, int number,
                                  HTREEITEM after, std::optional<int> children) {
    // GPTR gives fixed memory, whose pointer is also its handle; the handler can therefore cast
    // lParam straight to HGLOBAL.
    auto* record = static_cast<TestRecord*>(GlobalAlloc(GPTR, sizeof(TestRecord)));
    record->number = number;
    std::u16string buffer = text;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = buffer.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 1;
    // Without a value the mask bit stays off and the real children decide; 1 gives an empty item
    // an expand button.
    if (children) {
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = *children;
    }
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // A refused insertion leaves no item to announce as deleted, so the block is freed here.
    if (!item)
        GlobalFree(record);
    return item;
}

int TreeViewFixture::NumberOf(LPARAM record) {
    return reinterpret_cast<const TestRecord*>(record)->number;
}

std::vector<TreeNotice> TreeViewFixture::NoticesOf(UINT code) const {
    std::vector<TreeNotice> found;
    for (const TreeNotice& notice : notices)
        if (notice.code == code)
            found.push_back(notice);
    return found;
}

QTreeView* TreeViewFixture::View() const {
    return qobject_cast<QTreeView*>(WidgetOfWindow(tree));
}

QWidget* TreeViewFixture::Viewport() const {
    return View()->viewport();
}

QPoint TreeViewFixture::ViewportPoint(POINT client) const {
    return Viewport()->mapFrom(View(), QPoint(client.x, client.y));
}

void TreeViewFixture::ShowTop() {
    ShowWindow(top, SW_SHOW);
    QWidget* widget = WidgetOfWindow(top);
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget, 2000));
    PumpPendingMessages();
}
