// Dialogs from templates: layout in dialog units, tab order, the dialog procedure, keyboard
// navigation and the modal loop with each way of closing it.

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <functional>

#include "platform/win/DialogApi.h"
#include "tests/win/WindowTestSupport.h"

namespace {

constexpr WORD kTestDialogId = 9001;
constexpr WORD kNoDefaultDialogId = 9002;
constexpr WORD kBrokenDialogId = 9003;
constexpr WORD kLargeFontDialogId = 9004;
constexpr WORD kHugeDialogId = 9005;
constexpr WORD kPlacedDialogId = 9006;
constexpr int kApply = 10;
constexpr int kEdit = 20;
constexpr int kRadioOne = 31;
constexpr int kRadioTwo = 32;
constexpr int kCheck = 40;
constexpr int kTree = 50;
// Private messages of the test procedures. ScriptedDialogProc also answers WM_APP + 3 and WM_APP +
// 4, so a new one starts at WM_APP + 5.
constexpr UINT kRunAction = WM_APP + 1;
constexpr UINT kEndWith42 = WM_APP + 2;

// The point size is the only thing that varies, so two dialogs made from this differ in their font
// alone. The order of the items is the tab order the tests expect. The radio buttons carry no
// WS_TABSTOP; WS_GROUP on "One" opens their group and WS_GROUP on "Check" ends it.
DialogTemplate MakeTestTemplate(WORD pointSize) {
    return DialogTemplate{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        0,
        0,
        0,
        200,
        130,
        u"Test Dialog",
        u"MS Shell Dlg",
        pointSize,
        400,
        {
            {u"Button", u"Apply", kApply, 140, 110, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
            {u"Button", u"Cancel", IDCANCEL, 88, 110, 50, 14, WS_TABSTOP, 0},
            {u"Static", u"&Name:", IDC_STATIC, 5, 7, 40, 8, SS_LEFT, 0},
            {u"Edit", u"", kEdit, 50, 5, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
            {u"Button", u"Group", IDC_STATIC, 5, 25, 150, 30, BS_GROUPBOX, 0},
            {u"Button", u"One", kRadioOne, 10, 37, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0},
            {u"Button", u"Two", kRadioTwo, 60, 37, 40, 10, BS_AUTORADIOBUTTON, 0},
            {u"Button", u"Check", kCheck, 10, 60, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
             0},
            {u"SysTreeView32", nullptr, kTree, 5, 75, 100, 30, WS_BORDER | WS_TABSTOP, 0},
        }};
}

// One shared object, so the layout test compares the dialog with the very items it was registered
// with.
const DialogTemplate& TestTemplate() {
    static const DialogTemplate dialogTemplate = MakeTestTemplate(8);
    return dialogTemplate;
}

// Runs before each test and registers the same objects again under the same ids. The templates are
// static because registration is given their addresses, which therefore stay good until the
// process ends.
void RegisterTestDialogs() {
    static const DialogTemplate large = MakeTestTemplate(16);
    // Holds no button at all, so Enter finds neither a default button nor a focused one.
    static const DialogTemplate noDefault{
        WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0,
        0,
        0,
        100,
        40,
        u"Plain",
        u"MS Shell Dlg",
        8,
        0,
        {{u"Edit", u"", kEdit, 5, 5, 80, 14, WS_BORDER | WS_TABSTOP, 0}}};
    // The unknown class comes second, after a valid button, so a dialog that fails only at a later
    // item is covered.
    static const DialogTemplate broken{WS_POPUP | WS_CAPTION,
                                       0,
                                       0,
                                       0,
                                       100,
                                       40,
                                       u"Broken",
                                       u"MS Shell Dlg",
                                       8,
                                       0,
                                       {{u"Button", u"OK", IDOK, 5, 5, 50, 14, WS_TABSTOP, 0},
                                        {u"NoSuchControl", u"", 3, 5, 20, 50, 14, 0, 0}}};
    RegisterDialogResource(kTestDialogId, &TestTemplate());
    RegisterDialogResource(kNoDefaultDialogId, &noDefault);
    RegisterDialogResource(kBrokenDialogId, &broken);
    RegisterDialogResource(kLargeFontDialogId, &large);
    // Larger than any screen the tests see, and one placed off its owner's corner.
    static const DialogTemplate huge{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                     0,
                                     0,
                                     0,
                                     1200,
                                     900,
                                     u"Huge",
                                     u"MS Shell Dlg",
                                     8,
                                     400,
                                     {{u"Button", u"OK", IDOK, 5, 5, 50, 14, WS_TABSTOP, 0}}};
    // The position 150, 120 is in dialog units and is not zero, unlike that of the other
    // templates, which leave the place to the dialog code.
    static const DialogTemplate placed{WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                       0,
                                       150,
                                       120,
                                       100,
                                       40,
                                       u"Placed",
                                       u"MS Shell Dlg",
                                       8,
                                       400,
                                       {{u"Button", u"OK", IDOK, 5, 5, 50, 14, WS_TABSTOP, 0}}};
    RegisterDialogResource(kHugeDialogId, &huge);
    RegisterDialogResource(kPlacedDialogId, &placed);
}

// What the dialog procedure does and saw.
struct DialogScript {
    // Runs once the message posted from WM_INITDIALOG arrives; an empty one does nothing.
    std::function<void(HWND)> action;
    HWND dialog = nullptr;
    // The wParam of WM_INITDIALOG: the handle of the control about to get the focus.
    WPARAM initFocus = 0;
    LPARAM initParam = 0;
    bool endDuringInit = false;
    // The messages that reached the procedure, in order, including those it leaves to the
    // defaults.
    std::vector<UINT> seen;
};
// Global because a dialog procedure is a plain function that can capture nothing. It serves one
// dialog at a time: a second one with the same procedure overwrites `dialog`.
DialogScript script;

// Records every message, then follows the script. TRUE means handled, FALSE leaves the message to
// the dialog defaults; a result other than that goes through DWLP_MSGRESULT or EndDialog.
INT_PTR ScriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    script.seen.push_back(message);
    switch (message) {
    case WM_INITDIALOG:
        script.dialog = dialog;
        script.initFocus = wParam;
        script.initParam = lParam;
        // Returns before the action is posted, so a dialog ended here never runs it.
        if (script.endDuringInit) {
            EndDialog(dialog, 77);
            return TRUE;
        }
        // Posted and not called, so that the action runs from the message loop after
        // initialisation: it may press keys, wait for activation or open another dialog.
        PostMessageW(dialog, kRunAction, 0, 0);
        return TRUE;
    case kRunAction:
        if (script.action)
            script.action(dialog);
        return TRUE;
    case kEndWith42:
        EndDialog(dialog, 42);
        return TRUE;
    case WM_COMMAND:
        // The id of the button becomes the dialog's result, so a test can tell which one was
        // reached. Commands from other controls, such as the edit box, do not close the dialog.
        if (LOWORD(wParam) == kApply || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_APP + 3:
        // The value 55 goes into the result slot, while the return value says only that the
        // message was handled.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 55);
        return TRUE;
    case WM_APP + 4: // handled, without a result of its own
        return TRUE;
    default:
        return FALSE;
    }
}

// Finds the widget a real key press would reach: Qt's focus widget, else the one behind the window
// layer's focus, else the dialog itself. It is asked again for each key, since the key before may
// have moved the focus.
QWidget* KeyTarget(HWND dialog) {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (QWidget* widget = WidgetOfWindow(GetFocus()))
        return widget;
    return WidgetOfWindow(dialog);
}

// Key presses need an active window, because Qt names a focus widget only for that one. A failed
// assertion returns from this function alone; the caller goes on.
void WaitActive(HWND dialog) {
    QWidget* widget = WidgetOfWindow(dialog);
    ASSERT_TRUE(widget);
    widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget, 2000));
}

class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestDialogs();
        // Starts each test with an empty script, so that messages seen by an earlier dialog do not
        // count.
        script = DialogScript{};
    }
    void TearDown() override {
        // Drops the action, whose captures may refer to locals of the test that has just ended.
        script = DialogScript{};
        WindowTest::TearDown();
    }
    // Blocks until the dialog closes, so whatever is to happen while it is open goes into
    // script.action beforehand. The result is the one given to EndDialog, or -1 when there was
    // none.
    INT_PTR RunModal(WORD id, HWND owner = nullptr, LPARAM param = 0) {
        return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), owner,
                               ScriptedDialogProc, param);
    }
    // Creates the dialog without showing it and returns at once; tests that need keys or
    // activation show it themselves.
    HWND Modeless(WORD id = kTestDialogId) {
        return Track(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                                        ScriptedDialogProc, 0));
    }
    // Walks the tab stops from no control at all, so the first step gives the first stop, or the
    // last one when going backwards. The walk wraps, and the focus itself does not move.
    std::vector<int> TabChain(HWND dialog, bool previous, int steps) {
        std::vector<int> ids;
        HWND at = nullptr;
        for (int step = 0; step < steps; ++step) {
            at = GetNextDlgTabItem(dialog, at, previous ? TRUE : FALSE);
            ids.push_back(GetDlgCtrlID(at));
        }
        return ids;
    }
};

TEST_F(DialogTest, ControlsArePlacedInPixelsFromTheDialogFontsUnits) {
    QFont font = QApplication::font();
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    // The horizontal unit is the average width of the 52 letters, and adding 26, half of 52,
    // rounds it to the nearest pixel: a total of 340 gives 366 / 52 = 7, where plain division
    // would give 6.
    const int baseX = (metrics.horizontalAdvance(
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) +
                       26) /
                      52;
    const int baseY = metrics.height();
    // Converts units to pixels, rounded to the nearest: a quarter of the base across and an eighth
    // down. With a base of 7, a width of 50 gives (350 + 2) / 4 = 88; with a base of 13, a height
    // of 14 gives (182 + 4) / 8 = 23.
    auto px = [](int du, int base, int divisor) { return (du * base + divisor / 2) / divisor; };
    HWND dialog = Modeless();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(WidgetOfWindow(dialog)->font().family(), QApplication::font().family());
    EXPECT_EQ(WidgetOfWindow(dialog)->font().pointSize(), 8);
    RECT client{};
    GetClientRect(dialog, &client);
    // The template's size is that of the client area, so the caption and frame are not part of it.
    EXPECT_EQ(client.right, px(200, baseX, 4));
    EXPECT_EQ(client.bottom, px(130, baseY, 8));
    for (const DialogItemTemplate& item : TestTemplate().items) {
        // The label and the group box share this id, so GetDlgItem could not tell which of them is
        // meant.
        if (item.id == IDC_STATIC)
            continue;
        QWidget* widget = WidgetOfWindow(GetDlgItem(dialog, item.id));
        ASSERT_TRUE(widget) << item.id;
        EXPECT_EQ(widget->geometry(), QRect(px(item.x, baseX, 4), px(item.y, baseY, 8),
                                            px(item.cx, baseX, 4), px(item.cy, baseY, 8)))
            << "control " << item.id;
        EXPECT_EQ(widget->font().pointSize(), 8);
    }
    // Left and right are scaled by the horizontal unit, top and bottom by the vertical one; one
    // edge of each kind is checked.
    RECT rect{10, 20, 50, 34};
    ASSERT_TRUE(MapDialogRect(dialog, &rect));
    EXPECT_EQ(rect.left, px(10, baseX, 4));
    EXPECT_EQ(rect.bottom, px(34, baseY, 8));

    HWND large = Modeless(kLargeFontDialogId);
    RECT largeClient{};
    GetClientRect(large, &largeClient);
    // Only the direction is checked, since font metrics need not double exactly with the point
    // size.
    EXPECT_GT(largeClient.right, client.right) << "the layout scales with the font";
}

TEST_F(DialogTest, TabOrderIsTemplateOrderOverTheTabStops) {
    HWND dialog = Modeless();
    // There are five stops, so the sixth step shows the wrap back to the first. Neither radio
    // button is checked yet, and without WS_TABSTOP they are left out.
    EXPECT_EQ(TabChain(dialog, false, 6),
              (std::vector<int>{kApply, IDCANCEL, kEdit, kCheck, kTree, kApply}));
    EXPECT_EQ(TabChain(dialog, true, 3), (std::vector<int>{kTree, kCheck, kEdit}));
    EXPECT_EQ(WidgetOfWindow(GetDlgItem(dialog, kApply))->focusPolicy(), Qt::StrongFocus);
    // ClickFocus keeps the button out of Qt's own tab order while a mouse click can still focus
    // it.
    EXPECT_EQ(WidgetOfWindow(GetDlgItem(dialog, kRadioOne))->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(WidgetOfWindow(GetDlgItem(dialog, kTree))->focusPolicy(), Qt::StrongFocus);

    // A radio group is one stop: its checked button.
    CheckRadioButton(dialog, kRadioOne, kRadioTwo, kRadioTwo);
    EXPECT_EQ(TabChain(dialog, false, 5),
              (std::vector<int>{kApply, IDCANCEL, kEdit, kRadioTwo, kCheck}));
    EXPECT_EQ(WidgetOfWindow(GetDlgItem(dialog, kRadioTwo))->focusPolicy(), Qt::StrongFocus);
    // Hidden and disabled controls are passed over.
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    ShowWindow(GetDlgItem(dialog, kEdit), SW_HIDE);
    // With Cancel disabled and the edit box hidden, the checked radio button follows directly
    // after Apply.
    EXPECT_EQ(TabChain(dialog, false, 2), (std::vector<int>{kApply, kRadioTwo}));
}

TEST_F(DialogTest, TabAndArrowKeysMoveTheFocusAsInADialog) {
    HWND dialog = Modeless();
    // A checked button makes the group a tab stop, so the round below visits it.
    CheckRadioButton(dialog, kRadioOne, kRadioTwo, kRadioOne);
    ShowWindow(dialog, SW_SHOW);
    WaitActive(dialog);
    SetFocus(GetDlgItem(dialog, kApply));
    std::vector<int> visited;
    // Five presses from Apply reach each of the other five stops once and end on the tree.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(KeyTarget(dialog), Qt::Key_Tab);
        visited.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(visited, (std::vector<int>{IDCANCEL, kEdit, kRadioOne, kCheck, kTree}));
    QTest::keyClick(KeyTarget(dialog), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCheck);

    // An arrow moves to the next radio button of the group and checks it.
    SetFocus(GetDlgItem(dialog, kRadioOne));
    QTest::keyClick(KeyTarget(dialog), Qt::Key_Right);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioTwo);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadioTwo), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadioOne), BST_UNCHECKED);
    // A control that wants arrows keeps them.
    SetFocus(GetDlgItem(dialog, kTree));
    // The tree is empty, so it has nowhere to move to; the focus would leave it only if the dialog
    // took the key for navigation.
    QTest::keyClick(KeyTarget(dialog), Qt::Key_Down);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kTree);
}

TEST_F(DialogTest, InitDialogNamesTheFirstTabStopAndFocusesIt) {
    HWND dialog = Modeless();
    // Apply is the first item and a tab stop, so it is the control named in wParam.
    EXPECT_EQ(script.initFocus, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kApply)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kApply));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
    EXPECT_TRUE(std::find(script.seen.begin(), script.seen.end(), WM_INITDIALOG) !=
                script.seen.end());
}

// A window that is no dialog may still use the dialog default procedure: it has no slots to
// read, says so, and gets the system's default handling.
TEST_F(DialogTest, DefaultDialogProcedureOfAPlainWindowFallsThroughToTheDefaults) {
    // A static local registers the class once per process, because registering the same name again
    // fails when the test is repeated.
    static const bool registered = [] {
        WNDCLASSW plain{};
        plain.lpfnWndProc = DefDlgProcW;
        plain.lpszClassName = u"QuillmereTestPlainDialogDefaults";
        return RegisterClassW(&plain) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND window = CreateWindowExW(0, u"QuillmereTestPlainDialogDefaults", u"plain", WS_OVERLAPPED,
                                  0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Cleared first, so the error read below can only come from this message.
    SetLastError(0);
    // Five is the length of "plain": the default handling answered although the window has no
    // dialog slots.
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    DestroyWindow(window);
    EXPECT_EQ(DefDlgProcW(window, WM_GETTEXTLENGTH, 0, 0), 0) << "a dead handle";
}

TEST_F(DialogTest, TheDialogProcedureComesFirstAndDefaultsFollow) {
    HWND dialog = Modeless();
    // The order matters: the first message leaves 55 in the result slot, so the 0 of the second
    // shows that the slot was cleared in between.
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 3, 0, 0), 55) << "DWLP_MSGRESULT is the result";
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 4, 0, 0), 0) << "each message starts from a clear one";
    WCHAR caption[32] = {};
    GetWindowTextW(dialog, caption, 32);
    EXPECT_EQ(std::u16string(caption), u"Test Dialog");
    SetWindowLongPtrW(dialog, DWLP_USER, 99);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 99);

    // The low word is the id of the default button, the high word says that there is one.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(kApply, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // Changing the default id moves the mark as well: Apply was created as the default button and
    // now reports itself as an ordinary one.
    EXPECT_TRUE(SendDlgItemMessageW(dialog, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(SendDlgItemMessageW(dialog, kApply, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);

    SetDlgItemTextW(dialog, kEdit, u"typed");
    WCHAR text[16] = {};
    // The count leaves out the closing NUL; for an id that no control has, it is 0.
    EXPECT_EQ(GetDlgItemTextW(dialog, kEdit, text, 16), 5u);
    EXPECT_EQ(std::u16string(text), u"typed");
    EXPECT_EQ(GetDlgItemTextW(dialog, 12345, text, 16), 0u);
}

// One way of closing a modal dialog and the result it has to give. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct CloseCase {
    const char* name;
    WORD dialogId;
    std::function<void(HWND)> action;
    INT_PTR expected;
};

void PressKey(HWND dialog, Qt::Key key) {
    WaitActive(dialog);
    QTest::keyClick(KeyTarget(dialog), key);
}

class ModalCloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

// The action is set first because RunModal returns only after the dialog has gone. 1234 travels
// through DialogBoxParamW to the lParam of WM_INITDIALOG.
TEST_P(ModalCloseTest, EachWayOfClosingReturnsItsResult) {
    script.action = GetParam().action;
    EXPECT_EQ(RunModal(GetParam().dialogId, nullptr, 1234), GetParam().expected);
    EXPECT_EQ(script.initParam, 1234);
    EXPECT_FALSE(IsWindow(script.dialog)) << "the modal run destroys its dialog";
}

// The results differ by path: 42 comes straight from EndDialog, the button ids pass through
// WM_COMMAND in ScriptedDialogProc, and -1 stands for a dialog that was destroyed without a
// result.
INSTANTIATE_TEST_SUITE_P(
    Paths, ModalCloseTest,
    ::testing::Values(CloseCase{"PostedEndDialog", kTestDialogId,
                                [](HWND dialog) { PostMessageW(dialog, kEndWith42, 0, 0); }, 42},
                      CloseCase{"Escape", kTestDialogId,
                                [](HWND dialog) { PressKey(dialog, Qt::Key_Escape); }, IDCANCEL},
                      CloseCase{"EnterGoesToTheDefaultButton", kTestDialogId,
                                [](HWND dialog) {
                                    // The edit box is no button, so Enter falls to the default
                                    // one, Apply, and its id 10 is the result.
                                    SetFocus(GetDlgItem(dialog, kEdit));
                                    PressKey(dialog, Qt::Key_Return);
                                },
                                kApply},
                      CloseCase{"EnterClicksTheFocusedPushButton", kTestDialogId,
                                [](HWND dialog) {
                                    // Apply is still the template's default button, so IDCANCEL
                                    // can come back only if the focused button takes precedence.
                                    SetFocus(GetDlgItem(dialog, IDCANCEL));
                                    PressKey(dialog, Qt::Key_Return);
                                },
                                IDCANCEL},
                      CloseCase{"EnterWithoutADefaultButtonIsOk", kNoDefaultDialogId,
                                [](HWND dialog) { PressKey(dialog, Qt::Key_Enter); }, IDOK},
                      CloseCase{"CloseBox", kTestDialogId,
                                [](HWND dialog) { WidgetOfWindow(dialog)->close(); }, IDCANCEL},
                      CloseCase{"ClickOnCancel", kTestDialogId,
                                [](HWND dialog) {
                                    WaitActive(dialog);
                                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                                    QTest::mouseClick(WidgetOfWindow(cancel), Qt::LeftButton, {},
                                                      CentreOf(cancel));
                                },
                                IDCANCEL},
                      CloseCase{"DestroyedWithoutEndDialog", kTestDialogId,
                                [](HWND dialog) { DestroyWindow(dialog); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A procedure of its own for the inner dialog: with ScriptedDialogProc it would overwrite
// script.dialog and run the script's action again, opening dialogs without end. lParam points to
// the caller's BOOL, which receives the outer dialog's enabled state while the inner one starts.
INT_PTR InnerDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        *reinterpret_cast<BOOL*>(lParam) = IsWindowEnabled(script.dialog);
        PostMessageW(dialog, kEndWith42, 0, 0);
        return TRUE;
    }
    if (message == kEndWith42) {
        // 7 differs from the outer dialog's 9, so each result can be matched to its own dialog.
        EndDialog(dialog, 7);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, ModalDialogsNestAndDisableTheirOwner) {
    // The two flags start as the opposite of what is expected, so the test fails if nothing ever
    // writes them.
    BOOL ownerEnabledDuringInner = TRUE;
    INT_PTR innerResult = 0;
    BOOL ownerEnabledAfter = FALSE;
    script.action = [&](HWND outer) {
        innerResult =
            DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kNoDefaultDialogId), outer, InnerDialogProc,
                            reinterpret_cast<LPARAM>(&ownerEnabledDuringInner));
        // Read between the end of the inner dialog and that of the outer one, the only time at
        // which it shows that the owner was enabled again.
        ownerEnabledAfter = IsWindowEnabled(outer);
        EndDialog(outer, 9);
    };
    EXPECT_EQ(RunModal(kTestDialogId), 9);
    EXPECT_EQ(innerResult, 7);
    EXPECT_FALSE(ownerEnabledDuringInner);
    EXPECT_TRUE(ownerEnabledAfter);
}

// Wherever the template or the owner would put it, a dialog opens with its corner, where the
// title bar starts, on the screen, and wholly on it when it fits.
TEST_F(DialogTest, DialogsOpenWithTheirCornerOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const HWND owner = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 200, 150);
    // Puts the owner's corner just inside the screen's far corner, so most of the owner hangs
    // outside. On an area 800 pixels wide its left edge is at 799 - 60 = 739 and its centre at
    // 839, so a dialog merely centred on it would open partly or wholly off the screen.
    SetWindowPos(owner, nullptr, area.right() - 60, area.bottom() - 50, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    ShowAndActivate(owner);
    const struct {
        const char* what;
        WORD id;
        HWND owner;
    } cases[] = {
        {"larger than the screen", kHugeDialogId, nullptr},
        {"larger than the screen, over an owner", kHugeDialogId, owner},
        {"centred on an owner at the screen's corner", kTestDialogId, owner},
        {"placed off an owner at the screen's corner", kPlacedDialogId, owner},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The dialog is not shown: its place is already settled when creation returns.
        const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(test.id),
                                               test.owner, ScriptedDialogProc, 0);
        ASSERT_TRUE(dialog);
        const QWidget* widget = WidgetOfWindow(dialog);
        const QRect placed(widget->pos(), widget->size());
        EXPECT_TRUE(area.contains(placed.topLeft())) << placed.x() << "," << placed.y();
        // A dialog larger than the area cannot lie wholly on it, so for that direction only the
        // corner counts. Width and height are judged apart, since one may fit and the other not.
        if (placed.width() <= area.width()) {
            EXPECT_LE(placed.right(), area.right());
        }
        if (placed.height() <= area.height()) {
            EXPECT_LE(placed.bottom(), area.bottom());
        }
        DestroyWindow(dialog);
    }
}

// As the platform's dialogs do: when a modal dialog ends, however it ends, the focus is back on
// the owner's control that had it, not on the owner's first control.
TEST_F(DialogTest, TheOwnersFocusedControlHasTheFocusAgainAfterTheDialog) {
    const HWND owner = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 300, 200);
    // The first control and the only tab stop, where the focus would land if the dialog code
    // merely picked the owner's first stop.
    MakeControl(owner, u"Button", u"Close", 1, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 10, 10, 80,
                24);
    // Has no WS_TABSTOP, so only a remembered focus can lead back to it.
    const HWND custom = MakeControl(owner, u"Button", u"Custom", 2, BS_AUTORADIOBUTTON | WS_VISIBLE,
                                    10, 50, 80, 24);
    ShowAndActivate(owner);
    // Two different results, so the focus does not depend on how the dialog was closed.
    for (const int closing : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(closing);
        SetFocus(custom);
        ASSERT_EQ(GetFocus(), custom);
        HWND focusInside = nullptr;
        script.action = [&](HWND dialog) {
            focusInside = GetFocus();
            EndDialog(dialog, closing);
        };
        EXPECT_EQ(RunModal(kTestDialogId, owner), closing);
        // Without this, the last check would also pass if the focus had never left the control.
        EXPECT_NE(focusInside, custom) << "the dialog had the focus meanwhile";
        // Activation comes back through the event loop, so the focus is read only after the owner
        // is active again.
        EXPECT_TRUE(QTest::qWaitForWindowActive(WidgetOfWindow(owner), 2000));
        EXPECT_EQ(GetFocus(), custom);
    }
}

TEST_F(DialogTest, EndDialogDuringInitEndsWithoutShowing) {
    script.endDuringInit = true;
    EXPECT_EQ(RunModal(kTestDialogId), 77);
    // The procedure records each message it gets, so the absence of WM_SHOWWINDOW shows that the
    // dialog was never put up.
    EXPECT_TRUE(std::find(script.seen.begin(), script.seen.end(), WM_SHOWWINDOW) ==
                script.seen.end());
}

TEST_F(DialogTest, ATemplateWithAnUnknownClassMakesNoDialog) {
    // A dialog that cannot be made is told from one that was closed by the result: -1 from the
    // modal call, a null handle from the modeless ones. The same holds for an id that was never
    // registered and for a null template.
    EXPECT_EQ(RunModal(kBrokenDialogId), -1);
    EXPECT_FALSE(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kBrokenDialogId), nullptr,
                                    ScriptedDialogProc, 0));
    EXPECT_EQ(RunModal(4444), -1) << "no such template";
    EXPECT_FALSE(CreateDialogIndirectParamW(nullptr, nullptr, nullptr, ScriptedDialogProc, 0));
}

} // namespace
