/*
 * Gives the shell list tests a live parent window with a report list as its child, and turns what
 * the list shows into plain vectors and strings that tests can compare. Notifications go from the
 * list to the parent, whose window procedure tallies two of them and hands the rest to the
 * framework. SetUp must have run before a list is made, because the parent window and the column
 * title strings have to exist by then. The free functions prepare files with a known time or size.
 */
#include "tests/shelllist/ShellListFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>
#include <QWindow>

#include "platform/win/ResourceApi.h"
#include "shell/ShellCommands.h"

LRESULT ParentWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message ids come from function calls, so they are compared one by one; a switch would
    // need constants.
    if (message == CShellListCtrl::ChangeCurrentFolderMessage()) {
        ++folderChanges;
        return 0;
    }
    if (message == AfterShellCommandMessage()) {
        afterCommands.push_back(wParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void ShellListTest::SetUp() {
    NamespaceTest::SetUp();
    RegisterStringResource(17128, u"Name");
    RegisterStringResource(17129, u"Size");
    RegisterStringResource(17130, u"Type");
    RegisterStringResource(17131, u"Modified");
    manager = std::make_unique<CShellManager>();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPED | WS_CAPTION, 0, 0, 640, 480,
                                nullptr, 0));
    list = MakeList(LVS_REPORT);
    ASSERT_TRUE(list);
}

void ShellListTest::TearDown() {
    // Reverse order of SetUp: the child list goes before its parent window, and the manager
    // outlives both.
    list.reset();
    parent.DestroyWindow();
    manager.reset();
    NamespaceTest::TearDown();
}

std::unique_ptr<TestShellList> ShellListTest::MakeList(DWORD style) {
    return MakeListOf<TestShellList>(style);
}

std::vector<std::u16string> ShellListTest::ColumnTexts(CListCtrl& list, int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).AsU16String());
    return texts;
}

int ShellListTest::RowOf(CListCtrl& list, const std::u16string& name) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0).AsU16String() == name)
            return row;
    return -1;
}

std::u16string ShellListTest::CellOf(CListCtrl& list, const std::u16string& name, int column) {
    const int row = RowOf(list, name);
    // EXPECT_GE records the failure but does not return, so the next line still has to keep -1
    // away from GetItemText.
    EXPECT_GE(row, 0) << Bytes(name) << " is not listed";
    return row < 0 ? std::u16string() : list.GetItemText(row, column).AsU16String();
}

void ShellListTest::ClickColumn(CListCtrl& target, int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = target.GetSafeHwnd();
    click.hdr.idFrom = static_cast<UINT_PTR>(target.GetDlgCtrlID());
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    parent.SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

std::vector<int> ShellListTest::HeaderArrows(CShellListCtrl& target) {
    std::vector<int> arrows;
    CHeaderCtrl* header = target.GetHeaderCtrl();
    if (!header)
        return arrows;
    for (int index = 0; index < header->GetItemCount(); ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        header->GetItem(index, &item);
        // A list whose second of four columns is sorted downwards gives {0, -1, 0, 0}.
        arrows.push_back((item.fmt & HDF_SORTUP) ? 1 : ((item.fmt & HDF_SORTDOWN) ? -1 : 0));
    }
    return arrows;
}

HRESULT ShellListTest::Show(CShellListCtrl& target, const std::string& path) {
    return target.ShowFolderPath(Wide(path).c_str());
}

void SetModified(const std::string& path, std::int64_t seconds) {
    // Access and modification time are both set; AT_SYMLINK_NOFOLLOW changes a link itself and not
    // its target.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void WriteSizedFile(const std::string& path, size_t size) {
    WriteFixtureFile(path, std::string(size, 'x'));
}

struct HeldShiftKey::Window {
    QWindow window;
};

HeldShiftKey::HeldShiftKey() : window(std::make_unique<Window>()) {
    window->window.show();
    QTest::keyPress(&window->window, Qt::Key_Shift, Qt::ShiftModifier);
}

HeldShiftKey::~HeldShiftKey() {
    // The destructor body runs before the window member is destroyed, so the release still has its
    // target.
    QTest::keyRelease(&window->window, Qt::Key_Shift, Qt::NoModifier);
}
