// Modal dialogs from a registered template, closed in every way a user can close them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/App.h"
#include "platform/framework/DialogEx.h"
#include "platform/win/DialogApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Runs a small in-memory dialog modally and checks which hooks fire, in which order and with what
// result. DoModal blocks, so a test first stores a callback in whileRunning; InitializeDialog
// queues it, and the dialog's own event loop runs it to press, click or close something. The hooks
// append to one log, which the bound edit control shares by reference. After DoModal returns, most
// closing tests compare that log with the common opening steps followed by the steps of their own
// way out. The fixture registers the template before a test and compares the live window count
// after it.
constexpr WORD TEST_DIALOG_ID = 3901;
constexpr int EDIT_ID = 1010;

// The static local keeps the template alive after SetUp has passed its address to
// RegisterDialogResource. OK stands first in the item list, and the focus test expects the focus
// there, so reordering the items can change that result.
const DialogTemplate& TestTemplate() {
    static const DialogTemplate dialogTemplate{
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
        0,
        0,
        0,
        160,
        80,
        u"Framework Test",
        u"MS Shell Dlg",
        8,
        400,
        {
            {u"Button", u"OK", IDOK, 50, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
            {u"Button", u"Cancel", IDCANCEL, 105, 60, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
            {u"Edit", u"", EDIT_ID, 5, 5, 150, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        }};
    return dialogTemplate;
}

// Tells whether a window creation is still pending at the moment of the call. The expected logs
// need it set while the dialog attaches and empty again by the time the edit control is bound.
std::string SlotState() {
    return CWnd::WindowBeingCreated() ? "slot set" : "slot empty";
}

class BoundControl : public CWnd {
public:
    explicit BoundControl(std::vector<std::string>& log) : log(log) {}

protected:
    void OnAttached() override {
        CWnd::OnAttached();
        log.push_back("bind, " + SlotState());
    }

private:
    std::vector<std::string>& log;
};

class TestDialog : public CDialogEx {
public:
    TestDialog() : CDialogEx(TEST_DIALOG_ID), edit(log) {}

    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<TestDialog>(
            CDialogEx::GetMessageTable(), OnMessage(WM_NCCREATE, &TestDialog::OnNcCreate));
        return &table;
    }

    // Must stay declared before edit: members are constructed in this order and destroyed in
    // reverse, so the reference held by edit refers to a live vector for the whole life of the
    // control.
    std::vector<std::string> log;
    BoundControl edit;
    // Runs from the dialog's event loop once the dialog is up.
    std::function<void(TestDialog&)> whileRunning;

    // Called for loading and for saving, and BindControl runs both times. The expected logs hold a
    // "bind" entry after the load only, so binding an already attached control must not attach it
    // again.
    void ExchangeControlData(CDataExchange* exchange) override {
        log.push_back(exchange->saveAndValidate ? "exchange save" : "exchange load");
        BindControl(exchange, EDIT_ID, edit);
    }
    bool InitializeDialog() override {
        log.push_back("initialize");
        const bool result = CDialogEx::InitializeDialog();
        // The zero timer defers the callback until the event loop turns, after initialisation has
        // returned. Calling it directly here would act on a dialog that is not yet fully up.
        if (whileRunning)
            QTimer::singleShot(0, [this] { whileRunning(*this); });
        return result;
    }
    // Logged before the base call because the base saves the data from inside it; this gives
    // "accept" and then "exchange save".
    void AcceptSelection() override {
        log.push_back("accept");
        CDialogEx::AcceptSelection();
    }
    void CancelDialog() override {
        log.push_back("cancel");
        CDialogEx::CancelDialog();
    }

protected:
    void OnAttached() override {
        CDialogEx::OnAttached();
        log.push_back("dialog attached, " + SlotState());
    }

private:
    LRESULT OnNcCreate(WPARAM, LPARAM) {
        log.push_back("nccreate");
        // The result has to be passed on: a zero answer to WM_NCCREATE makes window creation fail.
        return Default();
    }
};

// Activation can lag behind the callback, so GetFocus may not yet name a window with a widget. The
// dialog's own widget then receives the key.
QWidget* FocusedWidget(const TestDialog& dialog) {
    if (QWidget* focused = WidgetOfWindow(GetFocus()))
        return focused;
    return WidgetOfWindow(dialog.windowHandle);
}

class DialogTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        RegisterDialogResource(TEST_DIALOG_ID, &TestTemplate());
        windowsAtStart = LiveWindowCount();
    }
    void TearDown() override {
        // Compared before the base class tears down, so a window left behind by the test body
        // still counts.
        EXPECT_EQ(LiveWindowCount(), windowsAtStart);
        ReleasedResourcesTest::TearDown();
    }

    int windowsAtStart = 0;
};

const std::vector<std::string> opening = {"dialog attached, slot set", "nccreate", "initialize",
                                          "exchange load", "bind, slot empty"};

// Appends the closing steps to the five opening ones; Then({"cancel"}) gives six entries with
// "cancel" last.
std::vector<std::string> Then(std::vector<std::string> steps) {
    std::vector<std::string> all = opening;
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

TEST_F(DialogTest, OkButtonAcceptsAfterSavingTheData) {
    TestDialog dialog;
    dialog.whileRunning = [](TestDialog& running) {
        EXPECT_EQ(CWnd::FromHandlePermanent(running.windowHandle), &running);
        EXPECT_NE(running.edit.windowHandle, nullptr);
        SendMessageW(GetDlgItem(running.windowHandle, IDOK), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.log, Then({"accept", "exchange save"}));
    EXPECT_EQ(dialog.windowHandle, nullptr);
    EXPECT_EQ(dialog.edit.windowHandle, nullptr) << "the bound control went with its window";
}

TEST_F(DialogTest, EnterKeyAccepts) {
    TestDialog dialog;
    dialog.whileRunning = [](TestDialog& running) {
        QTest::keyClick(FocusedWidget(running), Qt::Key_Return);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.log, Then({"accept", "exchange save"}));
}

TEST_F(DialogTest, EscapeKeyCancels) {
    TestDialog dialog;
    dialog.whileRunning = [](TestDialog& running) {
        QTest::keyClick(FocusedWidget(running), Qt::Key_Escape);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // There is no "exchange save" on this way out: cancelling leaves the control data unsaved.
    EXPECT_EQ(dialog.log, Then({"cancel"}));
}

TEST_F(DialogTest, CloseBoxCancels) {
    TestDialog dialog;
    dialog.whileRunning = [](TestDialog& running) {
        WidgetOfWindow(running.windowHandle)->close();
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.log, Then({"cancel"}));
}

TEST_F(DialogTest, CloseMessageCancels) {
    TestDialog dialog;
    dialog.whileRunning = [](TestDialog& running) { running.SendMessage(WM_CLOSE); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.log, Then({"cancel"}));
}

TEST_F(DialogTest, FirstTabStopHasTheFocusAfterInitialisation) {
    TestDialog dialog;
    int focusedId = 0;
    dialog.whileRunning = [&focusedId](TestDialog& running) {
        // The window system activates the shown dialog asynchronously.
        QApplication::processEvents();
        focusedId = GetDlgCtrlID(GetFocus());
        // EndDialog closes the dialog without passing through AcceptSelection or CancelDialog, so
        // the result is exactly the value given here.
        running.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(focusedId, IDOK);
}

TEST_F(DialogTest, NestedDialogIsOwnedByTheMainWindow) {
    CWinApp application;
    TestDialog outer;
    application.mainWindow = &outer;
    // Starts as true so that the final check fails if the inner callback never runs.
    bool outerEnabledDuringInner = true;
    INT_PTR innerResult = 0;
    outer.whileRunning = [&](TestDialog& running) {
        TestDialog inner;
        inner.whileRunning = [&](TestDialog& nested) {
            outerEnabledDuringInner = running.IsWindowEnabled() != FALSE;
            nested.EndDialog(IDCANCEL);
        };
        // A second event loop runs inside the outer dialog's callback. The outer dialog is
        // disabled until this call returns and must be enabled again right after it.
        innerResult = inner.DoModal();
        EXPECT_TRUE(running.IsWindowEnabled());
        running.EndDialog(IDOK);
    };
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_FALSE(outerEnabledDuringInner) << "the main window is disabled while the inner runs";
    EXPECT_EQ(application.mainWindow, nullptr) << "the destroyed main window was unregistered";
}

TEST_F(DialogTest, RunTimeClassesNameTheirBases) {
    TestDialog dialog;
    EXPECT_TRUE(dialog.IsKindOf(&CDialog::classCDialog));
    EXPECT_TRUE(dialog.IsKindOf(&CWnd::classCWnd));
    EXPECT_STREQ(CDialogEx::classCDialogEx.baseClass->className, "CDialog");
    EXPECT_EQ(CDialog::classCDialog.createObject, nullptr);
}

TEST_F(DialogTest, MissingTemplateFails) {
    CDialog dialog(3999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.windowHandle, nullptr);
    // A failed start must also leave no pending creation behind.
    EXPECT_EQ(CWnd::WindowBeingCreated(), nullptr);
}

} // namespace
