/*
 * Runs the main dialog for real and compares its live windows with a table of expected controls.
 * The checks sit in a callback queued before DoModal, so they run inside the modal loop, when the
 * window and its children exist. They walk the child windows and the table in step, then follow
 * the tab order and look at the initial state. The callback ends the dialog itself, which lets
 * DoModal return to the test.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <vector>

#include "app/QuillmereDlg.h"
#include "app/Resources.h"
#include "platform/win/ControlCodes.h"
#include "platform/win/DialogApi.h"
#include "shell/ShellManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct ExpectedControl {
    int id;
    const char16_t* className;
    const char16_t* text;
    RECT dialogUnits; // left, top, width, height
    DWORD styles;     // bits that must be set
    // Bits that must be clear; 0 demands nothing. LVS_SINGLESEL here, for example, requires a list
    // that allows multiple selection.
    DWORD absentStyles;
};

// The rows must stay in template order, because the test pairs them with the child windows by
// position and not by id.
const std::vector<ExpectedControl> expectedControls = {
    {IDCANCEL, u"Button", u"Close", {456, 339, 50, 14}, WS_TABSTOP, 0},
    // The views' texts are not shown; they name the views to a screen reader.
    {IDC_FOLDER_TREE,
     u"SysTreeView32",
     u"Folders",
     {5, 6, 248, 158},
     WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
     0},
    {IDC_PROJECT_LIST,
     u"SysListView32",
     u"Project Files",
     {5, 182, 248, 126},
     WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT,
     LVS_SINGLESEL},
    {IDC_OTHER_LIST,
     u"SysListView32",
     u"Other Files",
     {258, 182, 248, 126},
     WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT,
     LVS_SINGLESEL},
    {IDC_REMOVE_FROM_PROJECT,
     u"Button",
     u"Remove From Project Files",
     {5, 316, 248, 14},
     WS_TABSTOP,
     0},
    {IDC_ADD_TO_PROJECT, u"Button", u"Add To Project Files", {258, 316, 248, 14}, WS_TABSTOP, 0},
    {IDC_STATIC, u"Button", u"Root Folder:", {258, 5, 248, 69}, BS_GROUPBOX, WS_TABSTOP},
    // The checked button of a radio group is its tab stop; "Default" is checked at start.
    {IDC_ROOT_DEFAULT, u"Button", u"Default", {265, 22, 46, 10}, BS_AUTORADIOBUTTON | WS_GROUP, 0},
    {IDC_ROOT_CUSTOM, u"Button", u"Custom", {325, 22, 46, 10}, BS_AUTORADIOBUTTON, WS_TABSTOP},
    {IDC_ROOT_PATH,
     u"Edit",
     u"",
     {266, 41, 230, 14},
     WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
     0},
};

// A text beyond 255 characters comes back cut; the zeroed buffer makes a window without text give
// an empty string.
std::u16string TextOf(HWND window) {
    WCHAR buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

std::u16string ClassOf(HWND window) {
    WCHAR buffer[64] = {};
    GetClassNameW(window, buffer, 64);
    return buffer;
}

// GetWindowRect answers in screen coordinates, so both corners are converted. With the client
// origin at (100, 80), a child from (110, 90) to (160, 104) gives {10, 10, 60, 24}.
RECT ChildRectInParent(HWND dialog, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

using MainDialogLayoutTest = ReleasedResourcesTest;

TEST_F(MainDialogLayoutTest, ShowsAllTenControlsAsTheTemplateLaysThemOut) {
    // The shell controls need the manager for as long as their windows live.
    CShellManager manager;
    // Declared after the manager and therefore destroyed before it.
    CQuillmereDlg dialog;
    bool inspected = false;
    // A zero timer fires only once an event loop runs, here the one in DoModal. The captured
    // locals outlive the callback because DoModal blocks until the dialog ends.
    QTimer::singleShot(0, [&] {
        const HWND window = dialog.windowHandle;
        WCHAR caption[64] = {};
        GetWindowTextW(window, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"Quillmere Controls Demo");
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);

        // Template order is child order.
        HWND child = GetWindow(window, GW_CHILD);
        for (const ExpectedControl& expected : expectedControls) {
            SCOPED_TRACE(testing::Message() << "control " << expected.id);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(GetDlgCtrlID(child), expected.id);
            EXPECT_EQ(ClassOf(child), std::u16string(expected.className));
            EXPECT_EQ(TextOf(child), std::u16string(expected.text));
            const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
            // Comparing with the whole mask demands every bit; a test for nonzero would pass with
            // one of them.
            EXPECT_EQ(style & expected.styles, expected.styles);
            EXPECT_EQ(style & expected.absentStyles, 0u);
            // Position and size convert separately, as the dialog builds its controls.
            RECT pixels = expected.dialogUnits;
            // The width and height travel in right and bottom and are scaled as lengths. With base
            // units of 8 by 16, {5, 6, 248, 158} becomes {10, 12, 496, 316}.
            MapDialogRect(window, &pixels);
            const RECT actual = ChildRectInParent(window, child);
            EXPECT_EQ(actual.left, pixels.left);
            EXPECT_EQ(actual.top, pixels.top);
            EXPECT_EQ(actual.right - actual.left, pixels.right);
            EXPECT_EQ(actual.bottom - actual.top, pixels.bottom);
            child = GetWindow(child, GW_HWNDNEXT);
        }
        // No sibling may be left after the last row, so an extra control fails here.
        EXPECT_EQ(child, nullptr);

        // Tab order: the template's tab stops in template order, round to the start.
        const int tabOrder[] = {IDCANCEL,         IDC_FOLDER_TREE,         IDC_PROJECT_LIST,
                                IDC_OTHER_LIST,   IDC_REMOVE_FROM_PROJECT, IDC_ADD_TO_PROJECT,
                                IDC_ROOT_DEFAULT, IDC_ROOT_PATH,           IDCANCEL};
        HWND current = GetDlgItem(window, IDCANCEL);
        // Starts at 1 because entry 0 is the starting control; the last step must wrap round to
        // it.
        for (size_t i = 1; i < std::size(tabOrder); ++i) {
            current = GetNextDlgTabItem(window, current, FALSE);
            EXPECT_EQ(GetDlgCtrlID(current), tabOrder[i]) << "tab stop " << i;
        }
        // Initially "Default" is the root choice and the focus is on "Close".
        EXPECT_EQ(IsDlgButtonChecked(window, IDC_ROOT_DEFAULT), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(window, IDC_ROOT_CUSTOM), BST_UNCHECKED);
        EXPECT_EQ(GetFocus(), GetDlgItem(window, IDCANCEL));
        EXPECT_NE(SendMessageW(window, WM_QUERYDRAGICON, 0, 0), 0);
        inspected = true;
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The flag is set after the last check, so it shows that the callback got that far; the result
    // of DoModal alone would not.
    EXPECT_TRUE(inspected);
}

} // namespace
