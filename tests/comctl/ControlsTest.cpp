// The standard controls: buttons with their check states and groups, edit, static, and the
// placeholder common controls, each driven by messages and by real Qt input.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include "platform/comctl/CommonControls.h"
#include "tests/win/WindowTestSupport.h"

namespace {

// Supplies a captioned top-level window as the parent of the controls. Notifications that reach
// this parent are read back from the message log of the base class, so a test clears the log just
// before the input it wants to observe.
class ControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = MakeTopLevel(WS_OVERLAPPED | WS_CAPTION, 400, 300);
    }
    // Controls share x = 10 and a height of 24. Callers that stack them step y by 30, so that they
    // do not overlap.
    HWND Button(int id, DWORD style, LPCWSTR text = u"Button", int y = 10) {
        return MakeControl(top, u"Button", text, id, style, 10, y, 120, 24);
    }
    // Real mouse input through Qt, in contrast to BM_CLICK, which reaches the control as a
    // message. Tests use both to show that the two routes agree.
    void Click(HWND control) {
        QTest::mouseClick(WidgetOfWindow(control), Qt::LeftButton, {}, CentreOf(control));
    }
    // Lists what the parent has been told since the log was last cleared, in order. Each value
    // packs the control's id into the low word and the notification code into the high word.
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> commands;
        for (const LoggedMessage& logged : LoggedOf(WM_COMMAND, top))
            commands.push_back(logged.wParam);
        return commands;
    }
    UINT Check(HWND control) { return static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)); }

    HWND top = nullptr;
};

TEST_F(ControlsTest, PushButtonsReportClicksToTheirParent) {
    HWND push = Button(100, BS_PUSHBUTTON, u"Go");
    ShowAndActivate(top);
    auto* widget = qobject_cast<QPushButton*>(WidgetOfWindow(push));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->text(), QStringLiteral("Go"));
    // Drops whatever showing and activating the window has logged, so the counts below start from
    // zero.
    MessageLog().clear();
    Click(push);
    ASSERT_EQ(LoggedOf(WM_COMMAND, top).size(), 1u);
    EXPECT_EQ(LoggedOf(WM_COMMAND, top)[0].wParam, MAKEWPARAM(100, BN_CLICKED));
    EXPECT_EQ(LoggedOf(WM_COMMAND, top)[0].lParam, reinterpret_cast<LPARAM>(push));
    SendMessageW(push, BM_CLICK, 0, 0);
    // One command from the mouse and one from BM_CLICK.
    EXPECT_EQ(Commands().size(), 2u);
    EnableWindow(push, FALSE);
    // Both routes are tried against the disabled button, and the count has to stay at two.
    SendMessageW(push, BM_CLICK, 0, 0);
    Click(push);
    EXPECT_EQ(Commands().size(), 2u) << "a disabled button does not click";
    SetWindowTextW(push, u"Stop");
    EXPECT_EQ(widget->text(), QStringLiteral("Stop"));
    EXPECT_EQ(SendMessageW(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    HWND defaultButton = Button(101, BS_DEFPUSHBUTTON, u"OK", 40);
    EXPECT_TRUE(qobject_cast<QPushButton*>(WidgetOfWindow(defaultButton))->isDefault());
    EXPECT_EQ(SendMessageW(defaultButton, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

// WS_GROUP starts a new group, so the five buttons form A1 to A3 and B1 to B2. A click may clear
// the other buttons of its own group but must not reach across the next WS_GROUP.
TEST_F(ControlsTest, AutomaticRadioButtonsCheckThemselvesAndClearTheirGroup) {
    HWND a1 = Button(1, BS_AUTORADIOBUTTON | WS_GROUP, u"A1", 10);
    HWND a2 = Button(2, BS_AUTORADIOBUTTON, u"A2", 40);
    HWND a3 = Button(3, BS_AUTORADIOBUTTON, u"A3", 70);
    HWND b1 = Button(4, BS_AUTORADIOBUTTON | WS_GROUP, u"B1", 100);
    HWND b2 = Button(5, BS_AUTORADIOBUTTON, u"B2", 130);
    ShowAndActivate(top);
    // Qt's own exclusion works on all radio buttons with the same parent and would treat both
    // groups as one, so it has to be off.
    EXPECT_FALSE(qobject_cast<QRadioButton*>(WidgetOfWindow(a1))->autoExclusive());
    // One button in each group starts out checked: A1 should lose its mark to A2, while B2 should
    // keep its own.
    SendMessageW(a1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(b2, BM_SETCHECK, BST_CHECKED, 0);
    MessageLog().clear();
    Click(a2);
    EXPECT_EQ(Check(a2), BST_CHECKED);
    EXPECT_EQ(Check(a1), BST_UNCHECKED);
    EXPECT_EQ(Check(a3), BST_UNCHECKED);
    EXPECT_EQ(Check(b2), BST_CHECKED) << "the next group is left alone";
    EXPECT_EQ(Check(b1), BST_UNCHECKED);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(WidgetOfWindow(a2))->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(WidgetOfWindow(a1))->isChecked());
    // Only the clicked button notifies the parent; A1 loses its check without a command.
    EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(2, BN_CLICKED)});
    // Clicking the checked button keeps it checked, where Qt alone would toggle it off.
    Click(a2);
    EXPECT_EQ(Check(a2), BST_CHECKED);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(WidgetOfWindow(a2))->isChecked());
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLongPtrW(a2, GWL_STYLE) & WS_TABSTOP);
    // The tab stop moves along with the check, so Tab enters the group at the checked button.
    EXPECT_FALSE(GetWindowLongPtrW(a1, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(SendMessageW(a1, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

// The range runs over ids and includes both ends: 11 to 13 are cleared except 13, and 14 keeps its
// check because it lies outside.
TEST_F(ControlsTest, CheckRadioButtonChecksOneOfARange) {
    HWND first = Button(11, BS_AUTORADIOBUTTON | WS_GROUP, u"1", 10);
    HWND second = Button(12, BS_AUTORADIOBUTTON, u"2", 40);
    HWND third = Button(13, BS_AUTORADIOBUTTON, u"3", 70);
    HWND outside = Button(14, BS_AUTORADIOBUTTON | WS_GROUP, u"4", 100);
    SendMessageW(outside, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    MessageLog().clear();
    EXPECT_TRUE(CheckRadioButton(top, 11, 13, 13));
    EXPECT_EQ(IsDlgButtonChecked(top, 13), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(top, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(top, 12), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(top, 14), BST_CHECKED);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(WidgetOfWindow(third))->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(WidgetOfWindow(first))->isChecked());
    EXPECT_TRUE(Commands().empty()) << "checking by message is no click";
    (void)second;
}

TEST_F(ControlsTest, CheckBoxesAndPlainRadioButtons) {
    HWND autoBox = Button(21, BS_AUTOCHECKBOX | WS_TABSTOP, u"Auto", 10);
    HWND plainBox = Button(22, BS_CHECKBOX, u"Plain", 40);
    HWND plainRadio = Button(23, BS_RADIOBUTTON | WS_GROUP, u"Radio", 70);
    ShowAndActivate(top);
    MessageLog().clear();
    Click(autoBox);
    EXPECT_EQ(Check(autoBox), BST_CHECKED);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(WidgetOfWindow(autoBox))->isChecked());
    // The second click of the automatic box toggles it back, so id 21 appears twice in the list of
    // commands below.
    SendMessageW(autoBox, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(autoBox), BST_UNCHECKED);
    // Buttons without the automatic style leave their state to the program.
    Click(plainBox);
    Click(plainRadio);
    EXPECT_EQ(Check(plainBox), BST_UNCHECKED);
    EXPECT_EQ(Check(plainRadio), BST_UNCHECKED);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(WidgetOfWindow(plainBox))->isChecked());
    // The plain buttons still report their clicks although their state did not change; the parent
    // is expected to set it, as CheckDlgButton does next.
    EXPECT_EQ(Commands(),
              (std::vector<WPARAM>{MAKEWPARAM(21, BN_CLICKED), MAKEWPARAM(21, BN_CLICKED),
                                   MAKEWPARAM(22, BN_CLICKED), MAKEWPARAM(23, BN_CLICKED)}));
    EXPECT_TRUE(CheckDlgButton(top, 22, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(top, 22), BST_CHECKED);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(WidgetOfWindow(plainBox))->isChecked());
    // There is no control with this id, so the call reports failure.
    EXPECT_FALSE(CheckDlgButton(top, 999, BST_CHECKED));
}

// The frame can lie over the controls it surrounds, so it lets mouse events through and never
// takes the focus.
TEST_F(ControlsTest, AGroupBoxIsAFrameThatTakesNoFocusAndNoClicks) {
    HWND box = MakeControl(top, u"Button", u"Root Folder:", -1, BS_GROUPBOX, 5, 5, 200, 100);
    auto* widget = qobject_cast<QGroupBox*>(WidgetOfWindow(box));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->title(), QStringLiteral("Root Folder:"));
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(SendMessageW(box, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    SetWindowTextW(box, u"Other");
    EXPECT_EQ(widget->title(), QStringLiteral("Other"));
}

TEST_F(ControlsTest, TheEditShowsAndReturnsItsText) {
    HWND edit = MakeControl(top, u"Edit", u"start", 30, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
                            10, 10, 200, 24);
    auto* widget = qobject_cast<QLineEdit*>(WidgetOfWindow(edit));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->text(), QStringLiteral("start"));
    EXPECT_TRUE(widget->isReadOnly());
    EXPECT_TRUE(widget->hasFrame());
    SetWindowTextW(edit, u"/home/user/folder");
    EXPECT_EQ(widget->text(), QStringLiteral("/home/user/folder"));
    // The length in characters without the terminator: 5 for "/home", 5 for "/user" and 7 for
    // "/folder".
    EXPECT_EQ(GetWindowTextLengthW(edit), 17);

    ShowAndActivate(top);
    SetFocus(edit);
    // Typed keys must be ignored while the control is read-only, whereas SetWindowTextW above
    // still changed the text.
    QTest::keyClicks(widget, QStringLiteral("xyz"));
    EXPECT_EQ(widget->text(), QStringLiteral("/home/user/folder")) << "read-only";
    // Clearing the mode has to reach the style bit as well as the widget, or the two would
    // disagree about whether the user may type.
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY);
    SetWindowTextW(edit, u"");
    QTest::keyClicks(widget, QStringLiteral("typed"));
    WCHAR text[16] = {};
    // Text typed into the widget comes back through the window call; the 5 returned does not count
    // the terminator.
    EXPECT_EQ(GetWindowTextW(edit, text, 16), 5);
    EXPECT_EQ(std::u16string(text), u"typed");
    EXPECT_TRUE(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
}

// A single ampersand marks a mnemonic and disappears, while a doubled one stands for a real
// ampersand: "&Name && size" is shown as "Name & size".
TEST_F(ControlsTest, StaticTextDropsMnemonicMarks) {
    HWND label = MakeControl(top, u"Static", u"&Name && size", -1, SS_LEFT, 5, 5, 200, 20);
    auto* widget = qobject_cast<QLabel*>(WidgetOfWindow(label));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->text(), QStringLiteral("Name & size"));
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    SetWindowTextW(label, u"Other");
    EXPECT_EQ(widget->text(), QStringLiteral("Other"));
    WCHAR text[8] = {};
    GetWindowTextW(label, text, 8);
    EXPECT_EQ(std::u16string(text), u"Other");
}

// The views are made before InitCommonControlsEx is called, which shows that their classes do not
// depend on it.
TEST_F(ControlsTest, CommonControlPlaceholdersExistWithoutInitialisation) {
    struct Case {
        LPCWSTR className;
        DWORD style;
        bool framed;
    };
    // The two list view cases differ in WS_BORDER alone, so the frame has to come from that style
    // and not from the class.
    for (const Case& test : {Case{WC_TREEVIEWW, WS_BORDER | WS_TABSTOP, true},
                             Case{WC_LISTVIEWW, WS_BORDER | WS_TABSTOP, true},
                             Case{WC_LISTVIEWW, WS_TABSTOP, false}}) {
        HWND view = MakeControl(top, test.className, nullptr, 40, test.style, 10, 10, 200, 150);
        ASSERT_TRUE(view);
        auto* widget = qobject_cast<QTreeView*>(WidgetOfWindow(view));
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->frameShape() != QFrame::NoFrame, test.framed);
        EXPECT_TRUE(SendMessageW(view, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
        // Destroyed in each round, since the next view is made with the same id and in the same
        // place.
        DestroyWindow(view);
    }
    HWND header = MakeControl(top, WC_HEADERW, nullptr, 41, 0, 0, 0, 200, 20);
    EXPECT_TRUE(header);
    // The size field tells the call which structure it was given; 0 is refused, and the true size
    // is accepted below.
    INITCOMMONCONTROLSEX bad{0, ICC_WIN95_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    INITCOMMONCONTROLSEX good{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&good));
    WNDCLASSW info{};
    // Written in lower case on purpose to find SysTreeView32: class names are looked up without
    // regard to case.
    EXPECT_TRUE(GetClassInfoW(nullptr, u"systreeview32", &info));
}

// Mouse input lands on the inner viewport widget, but the program knows only the control's window.
// The test hooks the window procedure to see that the input arrives there, in the control's
// coordinates.
TEST_F(ControlsTest, AViewsViewportRoutesItsInputThroughTheControl) {
    HWND view = MakeControl(top, WC_TREEVIEWW, nullptr, 42, WS_BORDER, 10, 10, 200, 150);
    ShowAndActivate(top);
    auto* widget = qobject_cast<QTreeView*>(WidgetOfWindow(view));
    ASSERT_TRUE(widget);
    QWidget* viewport = widget->viewport();
    EXPECT_EQ(WindowOfWidget(viewport), view);
    std::vector<LoggedMessage> seen;
    WNDPROC original = nullptr;
    // A window procedure is a plain function pointer and its lambda cannot capture anything, so
    // the log and the previous procedure are reached through static variables.
    static std::vector<LoggedMessage>* sink = nullptr;
    static WNDPROC chained = nullptr;
    sink = &seen;
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view, GWLP_WNDPROC));
    chained = original;
    SetWindowLongPtrW(view, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) {
                          // Records the message and passes it on, so the control behaves as it did
                          // before the hook.
                          sink->push_back({w, m, wp, lp});
                          return CallWindowProcW(chained, w, m, wp, lp);
                      }));
    MessageLog().clear();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 30));
    // The viewport sits inside the view's frame, so its point (20, 30) has other coordinates in
    // the control once the frame has a width. Comparing with the mapped point exposes a missing
    // conversion.
    const QPoint inControl = viewport->mapTo(widget, QPoint(20, 30));
    bool sawButton = false;
    for (const LoggedMessage& logged : seen)
        if (logged.message == WM_RBUTTONDOWN) {
            sawButton = true;
            EXPECT_EQ(logged.lParam, MAKELPARAM(inControl.x(), inControl.y()))
                << "client coordinates of the control, not of the viewport";
        }
    EXPECT_TRUE(sawButton);
    // A right click also asks for a context menu. The view does not handle that itself, so the
    // request reaches the parent with the view's handle in wParam.
    const auto menus = LoggedOf(WM_CONTEXTMENU, top);
    ASSERT_EQ(menus.size(), 1u) << "the view leaves its context menu to the parent";
    EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(view));
    // The old procedure has to be back before the function ends, because the hook writes to a
    // local vector that is then gone.
    SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

// The viewport paints the rows, so holding back the outer widget alone is not enough; both must
// stop updating and start again together.
TEST_F(ControlsTest, SetRedrawHoldsAViewAndItsViewport) {
    HWND view = MakeControl(top, WC_LISTVIEWW, nullptr, 43, WS_BORDER, 10, 10, 200, 150);
    auto* widget = qobject_cast<QTreeView*>(WidgetOfWindow(view));
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(widget->updatesEnabled());
    EXPECT_FALSE(widget->viewport()->updatesEnabled());
    EXPECT_TRUE(IsRedrawSuspended(view));
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(widget->viewport()->updatesEnabled());
    EXPECT_TRUE(RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
}

TEST_F(ControlsTest, StylesReachTheWidgets) {
    HWND hidden = MakeControl(top, u"Button", u"Hidden", 50, 0, 10, 10, 80, 20);
    ShowWindow(hidden, SW_HIDE);
    EXPECT_TRUE(WidgetOfWindow(hidden)->isHidden());
    HWND disabled = MakeControl(top, u"Edit", u"", 51, WS_DISABLED, 10, 40, 80, 20);
    EXPECT_FALSE(WidgetOfWindow(disabled)->isEnabled());
    EXPECT_FALSE(IsWindowEnabled(disabled));
    // WS_TABSTOP decides how the focus can arrive: with it by Tab and by click, without it by
    // click alone.
    HWND tabStop = MakeControl(top, u"Button", u"Tab", 52, WS_TABSTOP, 10, 70, 80, 20);
    HWND noTabStop = MakeControl(top, u"Button", u"Click", 53, 0, 10, 100, 80, 20);
    EXPECT_EQ(WidgetOfWindow(tabStop)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(WidgetOfWindow(noTabStop)->focusPolicy(), Qt::ClickFocus);
}

} // namespace
