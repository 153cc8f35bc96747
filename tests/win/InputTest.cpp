// Qt input as window messages, and the rule that a procedure which does not pass an input
// message on to DefWindowProcW keeps Qt from handling the input.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "tests/win/WindowTestSupport.h"

namespace {

using InputTest = WindowTest;

// One set of globals serves both replacement procedures, so only one window can be subclassed at a
// time: a second call to Subclass overwrites the procedure that the first window still forwards
// to. Each test here subclasses a single control.
WNDPROC originalProc = nullptr;
UINT eatenMessage = 0;
int eatenCount = 0;

LRESULT EatingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning here skips originalProc, so the control's own procedure never sees the message and
    // cannot pass it on. Other messages still go through, which keeps the control otherwise
    // working.
    if (message == eatenMessage) {
        ++eatenCount;
        return 0;
    }
    return CallWindowProcW(originalProc, window, message, wParam, lParam);
}

LRESULT PassingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts exactly as EatingProc does but falls through to the forward, so the two cases differ
    // only in whether the message travels on.
    if (message == eatenMessage)
        ++eatenCount;
    return CallWindowProcW(originalProc, window, message, wParam, lParam);
}

// Installs the procedure on the window and keeps the one it replaces, which SetWindowLongPtrW
// returns. The message and the zeroed count are set first, so counting is right from the first
// message the new procedure receives. Nothing puts the old procedure back; the subclass stays for
// the rest of the test.
void Subclass(HWND window, WNDPROC procedure, UINT message) {
    eatenMessage = message;
    eatenCount = 0;
    originalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

struct RuleCase {
    const char* name;
    WNDPROC procedure;
    // The expected outcome: true when the control should react to the input as usual.
    bool qtHandles;
};

class InputRuleTest : public WindowTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(InputRuleTest, APushButtonClicksOnlyWhenItsProcedurePassesTheButtonDownOn) {
    HWND top = MakeTopLevel();
    HWND button = MakeControl(top, u"Button", u"Press", 77, BS_PUSHBUTTON, 10, 10, 90, 30);
    ShowAndActivate(top);
    // Only the press is matched. The release is forwarded in both cases, so a missing click can be
    // put down to the eaten press alone.
    Subclass(button, GetParam().procedure, WM_LBUTTONDOWN);
    MessageLog().clear();
    QTest::mouseClick(WidgetOfWindow(button), Qt::LeftButton, {}, CentreOf(button));
    // Holds in both cases, which shows that the press did reach the window even where no click
    // follows.
    EXPECT_EQ(eatenCount, 1) << "the subclass saw the button go down";
    const auto commands = LoggedOf(WM_COMMAND, top);
    if (GetParam().qtHandles) {
        ASSERT_EQ(commands.size(), 1u);
        // The low word is the control's id and the high word the notification code. BN_CLICKED is
        // 0, so the value is simply 77.
        EXPECT_EQ(commands[0].wParam, MAKEWPARAM(77, BN_CLICKED));
        EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(button));
    } else {
        EXPECT_TRUE(commands.empty());
    }
}

TEST_P(InputRuleTest, AnEditTypesOnlyWhenItsProcedurePassesCharactersOn) {
    HWND top = MakeTopLevel();
    HWND edit = MakeControl(top, u"Edit", u"", 5, WS_BORDER, 10, 10, 120, 24);
    ShowAndActivate(top);
    SetFocus(edit);
    Subclass(edit, GetParam().procedure, WM_CHAR);
    QTest::keyClicks(WidgetOfWindow(edit), QStringLiteral("abc"));
    // One WM_CHAR for each letter of "abc", whether or not it is passed on.
    EXPECT_EQ(eatenCount, 3);
    // The text is read twice, from the widget here and through GetWindowTextW below, so both views
    // of the control must agree. The cast is unchecked and relies on an "Edit" control being
    // backed by a QLineEdit.
    EXPECT_EQ(static_cast<QLineEdit*>(WidgetOfWindow(edit))->text(),
              GetParam().qtHandles ? QStringLiteral("abc") : QString());
    WCHAR text[8] = {};
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(std::u16string(text), GetParam().qtHandles ? u"abc" : u"");
}

// The last argument names each run after its case, "Eats" or "PassesOn". GoogleTest requires these
// names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Procedures, InputRuleTest,
                         ::testing::Values(RuleCase{"Eats", EatingProc, false},
                                           RuleCase{"PassesOn", PassingProc, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, MouseButtonsArriveInClientCoordinatesWithKeyFlags) {
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1, 20, 30, 100, 60);
    ShowAndActivate(top);
    MessageLog().clear();
    QTest::mouseClick(WidgetOfWindow(child), Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 12));
    // Not filtered by window, so a second copy logged by the parent would make the size 2 and fail
    // the test.
    const auto downs = LoggedOf(WM_LBUTTONDOWN);
    const auto ups = LoggedOf(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].window, child) << "only the child under the mouse hears it";
    // Relative to the child, which sits at (20, 30) in its parent; in the parent's coordinates the
    // same point would be (35, 42).
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(15, 12));
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
    // The key state is the one after the event: the left button is already up, so only the shift
    // flag remains.
    EXPECT_EQ(ups[0].wParam, MK_SHIFT);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
    struct Case {
        LPCWSTR className;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {kTestDoubleClickClass, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {kTestWindowClass, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& test : cases) {
        HWND top = MakeTopLevel();
        HWND child = CreateWindowExW(0, test.className, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                     top, nullptr, nullptr, nullptr);
        ShowAndActivate(top);
        MessageLog().clear();
        // Through the window system, as real input comes: Qt makes the double click itself.
        QWidget* widget = WidgetOfWindow(child);
        QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                           widget->mapTo(widget->window(), QPoint(5, 5)));
        std::vector<UINT> buttons;
        // The three left button messages have consecutive values, 0x0201 to 0x0203, so one range
        // keeps them all, in the order they arrived.
        for (const LoggedMessage& logged : MessageLog())
            if (logged.message >= WM_LBUTTONDOWN && logged.message <= WM_LBUTTONDBLCLK)
                buttons.push_back(logged.message);
        EXPECT_EQ(buttons, test.expected);
        DestroyWindow(top);
    }
}

TEST_F(InputTest, ARightClickBecomesAContextMenuThatAChildLeavesToItsParent) {
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1, 20, 30, 100, 60);
    ShowAndActivate(top);
    MessageLog().clear();
    QTest::mouseClick(WidgetOfWindow(child), Qt::RightButton, {}, QPoint(7, 9));
    EXPECT_EQ(LoggedOf(WM_RBUTTONDOWN, child).size(), 1u);
    EXPECT_EQ(LoggedOf(WM_RBUTTONUP, child).size(), 1u);
    const auto ownMenu = LoggedOf(WM_CONTEXTMENU, child);
    const auto parentMenu = LoggedOf(WM_CONTEXTMENU, top);
    ASSERT_EQ(ownMenu.size(), 1u);
    ASSERT_EQ(parentMenu.size(), 1u);
    // Both windows log the message once, and wParam still holds the child's handle when the parent
    // receives it, so the parent can tell where the click was.
    EXPECT_EQ(parentMenu[0].wParam, reinterpret_cast<WPARAM>(child)) << "it names the child";
    const QPoint screen = WidgetOfWindow(child)->mapToGlobal(QPoint(7, 9));
    // Unlike the button messages, this one carries screen coordinates, hence the mapping from (7,
    // 9) above.
    EXPECT_EQ(GET_X_LPARAM(ownMenu[0].lParam), screen.x());
    EXPECT_EQ(GET_Y_LPARAM(ownMenu[0].lParam), screen.y());
}

TEST_F(InputTest, MenuKeysBecomeAContextMenuAtMinusOne) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& test : {Case{Qt::Key_F10, Qt::ShiftModifier}, Case{Qt::Key_Menu, {}}}) {
        HWND top = MakeTopLevel();
        HWND child = MakeChild(top, 1);
        ShowAndActivate(top);
        SetFocus(child);
        MessageLog().clear();
        QTest::keyClick(WidgetOfWindow(child), test.key, test.modifiers);
        const auto menus = LoggedOf(WM_CONTEXTMENU, child);
        ASSERT_EQ(menus.size(), 1u) << "key " << test.key;
        // Both halves are 0xFFFF, which GET_X_LPARAM and GET_Y_LPARAM read as -1. No real position
        // is given, because the menu came from the keyboard.
        EXPECT_EQ(menus[0].lParam, MAKELPARAM(0xFFFF, 0xFFFF));
        EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(child));
        DestroyWindow(top);
    }
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1);
    ShowAndActivate(top);
    SetFocus(child);
    MessageLog().clear();
    QTest::keyClick(WidgetOfWindow(child), Qt::Key_F10);
    EXPECT_TRUE(LoggedOf(WM_CONTEXTMENU).empty()) << "F10 alone is no menu key";
}

TEST_F(InputTest, KeysArriveAsKeyDownCharAndKeyUpAtTheFocusWindowOnly) {
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1);
    ShowAndActivate(top);
    SetFocus(child);
    MessageLog().clear();
    QTest::keyClick(WidgetOfWindow(child), Qt::Key_A);
    std::vector<std::pair<UINT, WPARAM>> keys;
    // The range from WM_KEYDOWN to WM_SYSKEYUP also takes in WM_CHAR and the system key messages,
    // so a stray one of these would break the comparison.
    for (const LoggedMessage& logged : MessageLog())
        if (logged.message >= WM_KEYDOWN && logged.message <= WM_SYSKEYUP)
            keys.emplace_back(logged.message, logged.wParam);
    // Key messages carry the virtual key, 'A' whatever the shift state, while WM_CHAR carries the
    // typed character, a small 'a' without shift.
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(LoggedOf(WM_KEYDOWN, top).empty()) << "the parent does not hear it again";

    MessageLog().clear();
    QTest::keyClick(WidgetOfWindow(child), Qt::Key_X, Qt::AltModifier);
    const auto systemKeys = LoggedOf(WM_SYSKEYDOWN, child);
    // QTest presses the modifier as a key of its own before the letter, so Alt and then X each
    // give a WM_SYSKEYDOWN.
    ASSERT_EQ(systemKeys.size(), 2u);
    EXPECT_EQ(systemKeys[0].wParam, VK_MENU);
    EXPECT_EQ(systemKeys[1].wParam, static_cast<WPARAM>('X'));
    EXPECT_TRUE(LoggedOf(WM_CHAR).empty());
    EXPECT_TRUE(LoggedOf(WM_KEYDOWN).empty());
}

TEST_F(InputTest, FocusChangesAreReportedToBothWindows) {
    HWND top = MakeTopLevel();
    HWND first = MakeChild(top, 1);
    HWND second = MakeChild(top, 2, 10, 60);
    ShowAndActivate(top);
    SetFocus(first);
    EXPECT_EQ(GetFocus(), first);
    MessageLog().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(GetFocus(), second);
    const auto killed = LoggedOf(WM_KILLFOCUS, first);
    const auto set = LoggedOf(WM_SETFOCUS, second);
    ASSERT_EQ(killed.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    // Each message names the other party: the loser learns who gains the focus, and the gainer who
    // lost it.
    EXPECT_EQ(killed[0].wParam, reinterpret_cast<WPARAM>(second));
    EXPECT_EQ(set[0].wParam, reinterpret_cast<WPARAM>(first));
    // A destroyed focus window leaves no dangling focus behind.
    DestroyWindow(second);
    // Says only that the dead handle is gone; which window has the focus now, if any, is left
    // open.
    EXPECT_NE(GetFocus(), second);
}

TEST_F(InputTest, TheWheelArrivesWithItsDeltaAndScreenPosition) {
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1);
    ShowAndActivate(top);
    MessageLog().clear();
    QWidget* widget = WidgetOfWindow(child);
    const QPointF local(5, 6);
    const QPointF global = widget->mapToGlobal(local);
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    const auto wheels = LoggedOf(WM_MOUSEWHEEL, child);
    ASSERT_EQ(wheels.size(), 1u);
    // The high word is unsigned, so -120 is stored as 65416 and needs the cast to SHORT to get its
    // sign back.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[0].wParam)), -WHEEL_DELTA);
    EXPECT_EQ(LOWORD(wheels[0].wParam), MK_CONTROL);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), static_cast<int>(global.x()));
}

TEST_F(InputTest, DisabledWindowsHearNoInput) {
    HWND top = MakeTopLevel();
    HWND child = MakeChild(top, 1);
    ShowAndActivate(top);
    // Disabled before the log is cleared, so whatever this call itself logs is not counted.
    EnableWindow(child, FALSE);
    MessageLog().clear();
    QTest::mouseClick(WidgetOfWindow(child), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(LoggedOf(WM_LBUTTONDOWN, child).empty());
}

} // namespace
