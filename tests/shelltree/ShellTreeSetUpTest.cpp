// The two ways a tree is set up (its object creates the window, or it is bound to a dialog
// template's control) and the two orders in which window and object go.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "platform/framework/Dialog.h"
#include "platform/win/DialogApi.h"
#include "platform/win/MemoryApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/shelltree/ShellTreeFixture.h"

namespace {

constexpr WORD kTreeDialogId = 3911;
constexpr int kSecondTreeId = 1002;

// RegisterDialogResource takes this template by address. A function-local static has one address
// for every test and outlives each dialog that is opened from it.
const DialogTemplate& TreeDialogTemplate() {
    constexpr DWORD treeStyle = WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    // Both trees have the same style. TreeDialog binds only the first; the second stays a plain
    // tree view until a test attaches an object of its own to it.
    static const DialogTemplate dialogTemplate{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
        0,
        0,
        0,
        260,
        200,
        u"Shell tree dialog",
        u"MS Shell Dlg",
        8,
        400,
        {
            {u"SysTreeView32", u"", static_cast<int>(kTreeId), 5, 5, 120, 170, treeStyle, 0},
            {u"SysTreeView32", u"", kSecondTreeId, 130, 5, 120, 170, treeStyle, 0},
            {u"Button", u"OK", IDOK, 200, 180, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        }};
    return dialogTemplate;
}

// Owns the tree object as a member, so the object outlives the windows that DoModal makes and
// destroys. Tests act through whileRunning, because DoModal does not return to them before the
// dialog has ended.
class TreeDialog : public CDialog {
public:
    TreeDialog() : CDialog(kTreeDialogId) {}

    CShellTreeCtrl tree;
    // Runs from the dialog's event loop once the dialog is up; the dialog ends afterwards.
    std::function<void(TreeDialog&)> whileRunning;

    void ExchangeControlData(CDataExchange* exchange) override {
        CDialog::ExchangeControlData(exchange);
        // Only the control with kTreeId gets an object here. Binding kSecondTreeId as well would
        // leave the early-deletion test no free control to attach to.
        BindControl(exchange, static_cast<int>(kTreeId), tree);
    }
    bool InitializeDialog() override {
        const bool result = CDialog::InitializeDialog();
        // The zero timer fires only when the event loop runs, after this method has returned.
        // EndDialog follows even if an ASSERT fails in whileRunning, since that leaves only the
        // callback; the modal loop therefore cannot hang on a failed check.
        QTimer::singleShot(0, [this] {
            if (whileRunning)
                whileRunning(*this);
            EndDialog(IDOK);
        });
        return result;
    }
};

class ShellTreeSetUpTest : public ShellTreeTest {
protected:
    void SetUp() override {
        ShellTreeTest::SetUp();
        RegisterDialogResource(kTreeDialogId, &TreeDialogTemplate());
        // Made before any test creates a tree, so the first fill of the root already finds both.
        // The entry below alpha is what the expanding tests look for.
        DesktopPath("alpha/inner");
        DesktopPath("Beta");
    }
};

// The expected order is not that of plain character codes: alpha stands before Beta although a
// capital B has the lower code.
const std::vector<std::u16string> desktopChildren = {u"Home", u"Computer", u"Trash", u"alpha",
                                                     u"Beta"};

TEST_F(ShellTreeSetUpTest, CreatedByItsObjectTheTreeIsSetUpOnce) {
    ASSERT_TRUE(CreateTree(Tree()));
    const HTREEITEM root = Tree().GetRootItem();
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildTexts(Tree(), root), desktopChildren);
    // The root and its five children make 6 items; a second set-up would raise the number.
    EXPECT_EQ(Tree().GetCount(), 1u + desktopChildren.size()) << "one set-up, one root";
    // Setting the scroll time returns the previous one, so the 100 is what was in force before
    // this call.
    EXPECT_EQ(Tree().SetScrollTime(250), 100u);
}

TEST_F(ShellTreeSetUpTest, WithoutAShellManagerTheWindowIsNotCreated) {
    manager.reset();
    // Counted after the manager is gone, so that the comparison covers the failed creation alone.
    const int windows = LiveWindowCount();
    EXPECT_FALSE(CreateTree(Tree()));
    EXPECT_EQ(Tree().windowHandle, nullptr);
    EXPECT_EQ(LiveWindowCount(), windows);
}

TEST_F(ShellTreeSetUpTest, SubclassingAnExistingTreeViewSetsItUp) {
    // The window is made as an ordinary tree view without any object, so its creation messages are
    // over before SubclassWindow attaches one. The set-up must then come from attaching.
    const HWND window = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | TVS_HASBUTTONS, 0, 0,
                                        200, 300, parent.windowHandle,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTreeId)),
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Tree().SubclassWindow(window));
    EXPECT_EQ(ChildTexts(Tree(), Tree().GetRootItem()), desktopChildren);
    EXPECT_EQ(Tree().GetCount(), 1u + desktopChildren.size());
}

TEST_F(ShellTreeSetUpTest, BoundToADialogTemplatesControlTheTreeIsSetUpInTheAttachHook) {
    TreeDialog dialog;
    long recordsWhileRunning = 0;
    // An ASSERT that fails in here leaves recordsWhileRunning at 0, so the count check after
    // DoModal fails too.
    dialog.whileRunning = [&](TreeDialog& running) {
        CShellTreeCtrl& tree = running.tree;
        ASSERT_NE(tree.windowHandle, nullptr);
        EXPECT_EQ(ChildTexts(tree, tree.GetRootItem()), desktopChildren);
        EXPECT_EQ(tree.GetCount(), 1u + desktopChildren.size());
        // The dialog reflects the tree's notifications: expanding fills.
        const HTREEITEM alpha = ChildNamed(tree, tree.GetRootItem(), u"alpha");
        ASSERT_TRUE(alpha);
        tree.Expand(alpha, TVE_EXPAND);
        EXPECT_EQ(ChildTexts(tree, alpha), std::vector<std::u16string>{u"inner"});
        recordsWhileRunning = GlobalLiveBlocks();
    };
    const long recordsBefore = GlobalLiveBlocks();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Seven records: the root, its five children and the one entry that expanding alpha added.
    EXPECT_EQ(recordsWhileRunning, recordsBefore + 7);
    // The normal order: the dialog's windows went first, with the object still there.
    EXPECT_EQ(dialog.tree.windowHandle, nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), recordsBefore) << "the window's destruction freed every record";
}

TEST_F(ShellTreeSetUpTest, AnObjectThatGoesBeforeItsDialogFreesItsRecordsAndItsWindow) {
    TreeDialog dialog;
    dialog.whileRunning = [&](TreeDialog& running) {
        // Taken while the dialog runs, so the records of the bound tree are already in it and only
        // those of the second tree show as a difference.
        const long recordsBefore = GlobalLiveBlocks();
        const HWND second = GetDlgItem(running.windowHandle, kSecondTreeId);
        ASSERT_TRUE(second);
        // Allocated with new so that the test decides when the object goes, here while its window
        // and the dialog are still alive.
        auto* early = new CShellTreeCtrl;
        ASSERT_TRUE(early->SubclassDlgItem(kSecondTreeId, &running));
        // Nothing is expanded in this tree, so there are six records: the root and its five
        // children.
        EXPECT_EQ(GlobalLiveBlocks(), recordsBefore + 6);
        delete early;
        EXPECT_EQ(GlobalLiveBlocks(), recordsBefore);
        EXPECT_FALSE(IsWindow(second)) << "no window is left whose items nobody frees";
        EXPECT_EQ(running.tree.GetCount(), 1u + desktopChildren.size()) << "the other tree stays";
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(ShellTreeSetUpTest, EveryRecordIsFreedOnceWhicheverGoesFirst) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"the tree's window", [this] { Tree().DestroyWindow(); }},
        {"the tree object", [this] { tree.reset(); }},
        {"the parent window", [this] { parent.DestroyWindow(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Lets the cases stand in any order: a round that follows the parent's destruction makes
        // the parent again.
        if (!parent.windowHandle) {
            ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Shell tree test", WS_OVERLAPPED, 0, 0, 300,
                                        300, nullptr, 0));
        }
        // The new object replaces any old one before the counts are taken, so neither its
        // construction nor the old one's end can distort them.
        tree = std::make_unique<CShellTreeCtrl>();
        const long recordsBefore = GlobalLiveBlocks();
        const long objectsBefore = LiveShellObjects();
        const long listsBefore = TaskAllocatorLiveBlocks();
        ASSERT_TRUE(CreateTree(Tree()));
        // Kept in a variable because one of the cases deletes the object, after which Tree() has
        // nothing to ask.
        const HWND window = Tree().windowHandle;
        Tree().Expand(ChildNamed(Tree(), Tree().GetRootItem(), u"alpha"), TVE_EXPAND);
        // Shows that there was something to free; without it the equalities below could hold for
        // an empty tree.
        EXPECT_GT(GlobalLiveBlocks(), recordsBefore);
        test.end();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(GlobalLiveBlocks(), recordsBefore);
        EXPECT_EQ(LiveShellObjects(), objectsBefore);
        EXPECT_EQ(TaskAllocatorLiveBlocks(), listsBefore);
        tree.reset();
    }
}

} // namespace
