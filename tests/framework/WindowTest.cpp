// The window wrapper on real windows: attaching, creation, message routing and reflection.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/framework/App.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/Exceptions.h"
#include "platform/framework/TreeCtrl.h"
#include "platform/framework/WaitCursor.h"
#include "platform/framework/Wnd.h"
#include "platform/win/ResourceApi.h"
#include "platform/win/WindowWidgets.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr UINT NOTIFY_TAKEN = 0xFFFFFE00u;   // the control handles it
constexpr UINT NOTIFY_SHARED = 0xFFFFFE01u;  // the control looks and passes it on
constexpr UINT NOTIFY_PARENTS = 0xFFFFFE02u; // the control has no entry
constexpr WORD CODE_OWN = 0x0400;            // a control's own WM_COMMAND code
// This and WM_TEST_UNHANDLED lie above WM_USER, so RecordingProcedure logs them if they get that
// far. Only this one has an entry in TestControl's table.
constexpr UINT WM_TEST_HANDLED = WM_USER + 6;
constexpr UINT WM_TEST_UNHANDLED = WM_USER + 5;
constexpr UINT WM_TEST_FAIL_CREATE = WM_USER + 7;
constexpr int CONTROL_ID = 7;

// One list serves all windows of the recording class, as a window procedure has no object to log
// into. The fixture clears it before each test.
std::vector<UINT>& OldProcedureMessages() {
    static std::vector<UINT> messages;
    return messages;
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // System messages sent during creation and destruction stay out of the log, so tests can
    // compare it with exactly what they sent.
    if (message >= WM_USER)
        OldProcedureMessages().push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr const WCHAR* recordingClass = u"FrameworkTestRecordingControl";

void RegisterRecordingClass() {
    // The static initialiser registers the class once per process. Later calls reuse the result,
    // because registering the same name again would fail.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = recordingClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
}

// Tells whether CWnd still holds an object that waits for its window. The tests expect the slot to
// be set while OnAttached runs inside CreateEx, and empty by WM_CREATE or when an existing window
// is subclassed.
std::string SlotState() {
    return CWnd::WindowBeingCreated() ? "slot set" : "slot empty";
}

// A control that logs how it was reached. Its handlers cover the ways a reflected message can end:
// taken for good, looked at and passed on, or handled as a command.
class TestControl : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        // The table is built once and chained to the base table, where lookup goes on for messages
        // without an entry. The call must name CWnd, since an unqualified one would re-enter this
        // function while its static is being initialised.
        static const MessageTable table = MessageTable::Of<TestControl>(
            CWnd::GetMessageTable(), OnReflectedNotify(NOTIFY_TAKEN, &TestControl::OnTaken),
            OnReflectedNotify(NOTIFY_SHARED, &TestControl::OnShared),
            OnReflectedCommand(CODE_OWN, &TestControl::OnOwnCommand),
            OnMessage(WM_TEST_HANDLED, &TestControl::OnHandled));
        return &table;
    }

    std::vector<std::string> log;

protected:
    void OnAttached() override {
        CWnd::OnAttached();
        log.push_back("attached, " + SlotState());
    }

private:
    // A handler that returns void ends the routing: the parent isn't asked, and the 21 written
    // here becomes the answer to the sender.
    void OnTaken(NMHDR*, LRESULT* result) {
        log.push_back("taken");
        *result = 21;
    }
    BOOL OnShared(NMHDR*, LRESULT*) {
        log.push_back("shared");
        // FALSE hands the notification on to the parent, whose result is then the one the sender
        // gets.
        return FALSE;
    }
    void OnOwnCommand() { log.push_back("own command"); }
    void OnHandled() { log.push_back("handled"); }
};

// A parent that logs creation, notifications and commands. Its entries for the notify codes and
// CODE_OWN overlap those of TestControl, so the logs show which side got a message and in what
// order.
class TestParent : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<TestParent>(
            CWnd::GetMessageTable(), OnMessage(WM_NCCREATE, &TestParent::OnNcCreate),
            OnMessage(WM_CREATE, &TestParent::OnCreate),
            OnNotify(NOTIFY_TAKEN, CONTROL_ID, &TestParent::OnNotifyTaken),
            OnNotify(NOTIFY_SHARED, CONTROL_ID, &TestParent::OnNotifyShared),
            OnNotify(NOTIFY_PARENTS, CONTROL_ID, &TestParent::OnNotifyParents),
            OnCommandCode(CONTROL_ID, CODE_OWN, &TestParent::OnControlCommand),
            OnCommandRange(1000, 1001, &TestParent::OnChoice));
        return &table;
    }

    std::vector<std::string> log;
    // Makes OnCreate answer -1, which tells Windows to give up creating the window.
    bool failCreate = false;
    int postNcDestroyCalls = 0;
    // Starts as a dummy that isn't null, so a null found later proves that PostNcDestroy ran and
    // saw the object already detached.
    HWND handleAtPostNcDestroy = reinterpret_cast<HWND>(1);

protected:
    void OnAttached() override {
        CWnd::OnAttached();
        log.push_back("attached, " + SlotState());
    }
    void PostNcDestroy() override {
        ++postNcDestroyCalls;
        handleAtPostNcDestroy = windowHandle;
    }

private:
    LRESULT OnNcCreate(WPARAM, LPARAM) {
        log.push_back(std::string("nccreate, ") + (windowHandle ? "attached" : "detached"));
        // WM_NCCREATE has to be passed on, because a zero answer would cancel the creation.
        return Default();
    }
    LRESULT OnCreate(WPARAM, LPARAM) {
        log.push_back("create, " + SlotState());
        return failCreate ? -1 : 0;
    }
    void OnNotifyTaken(NMHDR*, LRESULT*) { log.push_back("parent taken"); }
    void OnNotifyShared(NMHDR*, LRESULT* result) {
        log.push_back("parent shared");
        *result = 32;
    }
    void OnNotifyParents(NMHDR*, LRESULT* result) {
        log.push_back("parent only");
        *result = 43;
    }
    void OnControlCommand() { log.push_back("parent command"); }
    void OnChoice(UINT id) { log.push_back("choice " + std::to_string(id)); }
};

class WindowTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        RegisterRecordingClass();
        OldProcedureMessages().clear();
        // Taken after the base set-up, so windows that already exist then aren't charged to the
        // test.
        windowsAtStart = LiveWindowCount();
    }
    void TearDown() override {
        // TearDown runs after the test body, when its local objects are gone, so windows they own
        // must have been destroyed by now.
        EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "windows left behind";
        ReleasedResourcesTest::TearDown();
    }

    // A parent window and a child of the recording class, subclassed to a TestControl.
    void MakeParentAndControl(TestParent& parent, TestControl& control) {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, 0));
        // Made with the plain API so that the window exists before an object is attached to it.
        // For a child window the menu parameter carries the control id, which GetDlgItem later
        // looks up.
        const HWND child =
            CreateWindowExW(0, recordingClass, u"", WS_CHILD, 0, 0, 50, 20, parent.windowHandle,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(CONTROL_ID)),
                            GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(control.SubclassWindow(child));
    }

    // Plays the part of a common control: it sends WM_NOTIFY to the parent with the control's
    // handle as the sender, and returns what the routing answers. The header can live on the stack
    // because SendMessage returns only after the message is handled.
    LRESULT Notify(TestParent& parent, TestControl& control, UINT code) {
        NMHDR header{control.windowHandle, static_cast<UINT_PTR>(CONTROL_ID), code};
        return parent.SendMessage(WM_NOTIFY, CONTROL_ID, reinterpret_cast<LPARAM>(&header));
    }

    int windowsAtStart = 0;
};

TEST_F(WindowTest, CreateExAttachesBeforeTheFirstMessage) {
    TestParent window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"made", WS_OVERLAPPED, 0, 0, 100, 80, nullptr, 0));
    // The object is attached before WM_NCCREATE is dispatched, so that handler already sees its
    // windowHandle. The slot is set during OnAttached and empty again by WM_CREATE.
    EXPECT_EQ(window.log, (std::vector<std::string>{"attached, slot set", "nccreate, attached",
                                                    "create, slot empty"}));
    EXPECT_EQ(CWnd::WindowBeingCreated(), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(window.windowHandle), &window);
    CString text;
    window.GetWindowText(text);
    EXPECT_EQ(text.AsU16String(), u"made");

    // Keep a copy, as DestroyWindow sets the member to null and the checks below need the old
    // value.
    const HWND handle = window.windowHandle;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    EXPECT_EQ(window.postNcDestroyCalls, 1);
    EXPECT_EQ(window.handleAtPostNcDestroy, nullptr) << "detached before PostNcDestroy";
}

TEST_F(WindowTest, CreateExFailsWhenCreateAnswersMinusOne) {
    TestParent window;
    window.failCreate = true;
    EXPECT_FALSE(window.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(window.windowHandle, nullptr);
    EXPECT_EQ(CWnd::WindowBeingCreated(), nullptr);
    // With an unknown class no window arises and no message arrives, so no attach can empty the
    // slot; CreateEx has to leave it empty itself. The same object may be used again after the
    // failure above.
    EXPECT_FALSE(
        window.CreateEx(0, u"NoSuchWindowClass", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(CWnd::WindowBeingCreated(), nullptr);
}

TEST_F(WindowTest, CreateExKeepsTheClassAndItsWidget) {
    TestParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | WS_BORDER, RECT{5, 5, 200, 150}, &parent, 1007));
    WCHAR className[64] = {};
    GetClassNameW(tree.windowHandle, className, 64);
    // Attaching the object must not replace the window's class or lose the widget behind it.
    EXPECT_EQ(std::u16string(className), u"SysTreeView32");
    EXPECT_NE(WidgetOfWindow(tree.windowHandle), nullptr);
    EXPECT_EQ(tree.GetDlgCtrlID(), 1007);
    // The parent comes back as the very TestParent object, not as a temporary wrapper for its
    // handle.
    EXPECT_EQ(tree.GetParent(), &parent);
    tree.SetRedraw(FALSE);
    EXPECT_TRUE(IsRedrawSuspended(tree.windowHandle));
    tree.SetRedraw(TRUE);
    EXPECT_FALSE(IsRedrawSuspended(tree.windowHandle));
}

TEST_F(WindowTest, SubclassingAnExistingWindowSeesAnEmptySlot) {
    TestParent parent;
    TestControl control;
    MakeParentAndControl(parent, control);
    // Subclassing attaches without any creation, so there is one log entry and the slot stays
    // empty.
    EXPECT_EQ(control.log, (std::vector<std::string>{"attached, slot empty"}));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control.windowHandle, GWLP_WNDPROC)),
              &RecordingProcedure);
    // Unsubclassing gives the handle back, restores the former procedure and leaves the window
    // alive. The parent window then takes the child with it when it is destroyed.
    const HWND child = control.UnsubclassWindow();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC)),
              &RecordingProcedure);
    EXPECT_EQ(control.windowHandle, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    EXPECT_TRUE(IsWindow(child));
}

TEST_F(WindowTest, UnhandledMessagesFallThroughToThePreviousProcedure) {
    TestParent parent;
    TestControl control;
    MakeParentAndControl(parent, control);
    control.SendMessage(WM_TEST_HANDLED);
    control.SendMessage(WM_TEST_UNHANDLED);
    EXPECT_EQ(control.log.back(), "handled");
    // The handled message stopped at the control, so the old procedure saw just the other one.
    EXPECT_EQ(OldProcedureMessages(), std::vector<UINT>{WM_TEST_UNHANDLED});
}

TEST_F(WindowTest, NotificationsReflectToTheControlFirst) {
    TestParent parent;
    TestControl control;
    MakeParentAndControl(parent, control);
    // Drop the entries from creation and attaching, so the logs compared below hold notifications
    // alone.
    control.log.clear();
    parent.log.clear();

    EXPECT_EQ(Notify(parent, control, NOTIFY_TAKEN), 21) << "the control's result";
    EXPECT_EQ(control.log, std::vector<std::string>{"taken"});
    EXPECT_TRUE(parent.log.empty()) << "a handled reflection never reaches the parent";

    EXPECT_EQ(Notify(parent, control, NOTIFY_SHARED), 32) << "the parent's result";
    // The logs aren't cleared between the steps, so "taken" from the first step is still in front.
    EXPECT_EQ(control.log, (std::vector<std::string>{"taken", "shared"}));
    EXPECT_EQ(parent.log, std::vector<std::string>{"parent shared"});

    EXPECT_EQ(Notify(parent, control, NOTIFY_PARENTS), 43);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"parent shared", "parent only"}));
    // The control has no entry for this code, so its log keeps the two earlier lines and the
    // parent answers with 43.
    EXPECT_EQ(control.log.size(), 2u);
}

TEST_F(WindowTest, CommandsReflectAndRangesPassTheId) {
    TestParent parent;
    TestControl control;
    MakeParentAndControl(parent, control);
    control.log.clear();
    parent.log.clear();
    // The low word carries the id, the high word the code, and lParam the sending control. That
    // handle is what leads to the control's object, which gets the command before the parent's own
    // entry.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(CONTROL_ID, CODE_OWN),
                       reinterpret_cast<LPARAM>(control.windowHandle));
    EXPECT_EQ(control.log, std::vector<std::string>{"own command"});
    EXPECT_TRUE(parent.log.empty());

    // Without an object for the sender the parent's own entry takes it.
    control.UnsubclassWindow();
    // The member is null after unsubclassing, so the handle is looked up by id; the window itself
    // is still there.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(CONTROL_ID, CODE_OWN),
                       reinterpret_cast<LPARAM>(GetDlgItem(parent.windowHandle, CONTROL_ID)));
    // No sender is given, so there is nothing to reflect to. The two ids are the two ends of the
    // range, and both belong to it.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    EXPECT_EQ(parent.log,
              (std::vector<std::string>{"parent command", "choice 1001", "choice 1000"}));
}

TEST_F(WindowTest, TopLevelWindowsPassLeftCommandsToTheApplication) {
    // The application object must exist before the command is sent, since it is the last stop for
    // commands that the window has no entry for.
    CWinApp application;
    TestParent window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
    window.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_HELP), 0), 0);
    EXPECT_EQ(application.HelpRequestCount(), 1);
}

TEST_F(WindowTest, DestroyingTheObjectLeavesASubclassedWindowToItsOwner) {
    TestParent parent;
    HWND child = nullptr;
    {
        // The inner scope ends the control object while its window and the parent live on.
        TestControl control;
        MakeParentAndControl(parent, control);
        child = control.windowHandle;
    }
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC)),
              &RecordingProcedure);
    SendMessageW(child, WM_TEST_HANDLED, 0, 0);
    // The control used to take this message; with the object gone it arrives at the old procedure.
    EXPECT_EQ(OldProcedureMessages(), std::vector<UINT>{WM_TEST_HANDLED});

    // A window that the object made goes with the object.
    HWND made = nullptr;
    {
        // CreateEx made this window, so the object's destructor destroys it, unlike the subclassed
        // child above.
        TestParent owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
        made = owner.windowHandle;
    }
    EXPECT_FALSE(IsWindow(made));
}

TEST_F(WindowTest, ChildWindowsDetachWhenTheParentIsDestroyed) {
    TestParent parent;
    TestControl control;
    MakeParentAndControl(parent, control);
    // Saved because destroying the parent also destroys the child, and the control must then drop
    // its handle and its place in the lookup.
    const HWND child = control.windowHandle;
    parent.DestroyWindow();
    EXPECT_EQ(control.windowHandle, nullptr);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
}

// Many windows, looked up before and after they get objects, some destroyed and replaced by new
// windows in their place: every lookup and every message must find the object attached now.
TEST_F(WindowTest, LookupsFollowEveryAttachDetachAndDestruction) {
    TestParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
    auto makeChild = [&parent] {
        return CreateWindowExW(0, recordingClass, u"", WS_CHILD, 0, 0, 10, 10, parent.windowHandle,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    };
    constexpr int count = 150;
    std::vector<std::unique_ptr<TestControl>> controls;
    std::vector<HWND> children;
    for (int index = 0; index < count; ++index) {
        const HWND child = makeChild();
        ASSERT_NE(child, nullptr);
        // Look up once before attaching: a miss remembered from here must not hide the object
        // attached below.
        EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
        controls.push_back(std::make_unique<TestControl>());
        ASSERT_TRUE(controls.back()->SubclassWindow(child));
        EXPECT_EQ(CWnd::FromHandlePermanent(child), controls.back().get());
        children.push_back(child);
    }
    // Check again once all 150 are attached, so that later additions haven't disturbed earlier
    // entries.
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(CWnd::FromHandlePermanent(children[index]), controls[index].get());
        SendMessageW(children[index], WM_TEST_HANDLED, 0, 0);
        EXPECT_EQ(controls[index]->log.back(), "handled");
    }

    std::vector<std::unique_ptr<TestControl>> replacements;
    // Replaces the even places, 75 of the 150. The odd ones stay as a control group for the loop
    // further down.
    for (int index = 0; index < count; index += 2) {
        ASSERT_TRUE(DestroyWindow(children[index]));
        EXPECT_EQ(controls[index]->windowHandle, nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(children[index]), nullptr);
        const HWND fresh = makeChild();
        // The new window must not get the dead handle's value back at once, or old handles would
        // reach it.
        ASSERT_NE(fresh, children[index]);
        replacements.push_back(std::make_unique<TestControl>());
        ASSERT_TRUE(replacements.back()->SubclassWindow(fresh));
        // Attaching has already logged an entry; without this clear the emptiness check below
        // would fail.
        replacements.back()->log.clear();
        EXPECT_EQ(CWnd::FromHandlePermanent(children[index]), nullptr);
        SendMessageW(children[index], WM_TEST_HANDLED, 0, 0);
        EXPECT_TRUE(replacements.back()->log.empty()) << "a dead handle reached a new window";
        EXPECT_EQ(CWnd::FromHandlePermanent(fresh), replacements.back().get());
    }
    for (int index = 1; index < count; index += 2)
        EXPECT_EQ(CWnd::FromHandlePermanent(children[index]), controls[index].get());

    // Detaching and attaching another object is seen at once, including by the messages.
    const HWND kept = children[1];
    EXPECT_EQ(controls[1]->UnsubclassWindow(), kept);
    EXPECT_EQ(CWnd::FromHandlePermanent(kept), nullptr);
    CWnd plain;
    // Attach binds an object to the handle, and Detach must give the same handle back and clear
    // the lookup.
    ASSERT_TRUE(plain.Attach(kept));
    EXPECT_EQ(CWnd::FromHandlePermanent(kept), &plain);
    EXPECT_EQ(plain.Detach(), kept);
    EXPECT_EQ(CWnd::FromHandlePermanent(kept), nullptr);
    TestControl again;
    ASSERT_TRUE(again.SubclassWindow(kept));
    again.log.clear();
    // Both logs start empty, so the next message shows which object gets it: the new one, not the
    // one detached earlier.
    controls[1]->log.clear();
    SendMessageW(kept, WM_TEST_HANDLED, 0, 0);
    EXPECT_EQ(again.log, std::vector<std::string>{"handled"});
    EXPECT_TRUE(controls[1]->log.empty());
    // Destroys the remaining children while their control objects still exist, so these have to
    // detach by themselves.
    parent.DestroyWindow();
}

TEST_F(WindowTest, HandlesWithoutObjectsGetTemporaryWrappers) {
    TestParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
    const HWND child =
        CreateWindowExW(0, recordingClass, u"child", WS_CHILD, 0, 0, 10, 10, parent.windowHandle,
                        reinterpret_cast<HMENU>(UINT_PTR{9}), GetModuleHandleW(nullptr), nullptr);
    // No object is attached to this child, so a wrapper is supplied. The permanent lookup below
    // still answers null, and asking again returns the same wrapper.
    CWnd* wrapper = parent.GetDlgItem(9);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->windowHandle, child);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    EXPECT_EQ(parent.GetDlgItem(9), wrapper) << "one wrapper per handle";
    // A handle that does have an object yields that object, even when asked through a temporary
    // wrapper.
    EXPECT_EQ(wrapper->GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(10), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

TEST_F(WindowTest, BindingAMissingControlThrows) {
    TestParent dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
    CDataExchange exchange(&dialog, FALSE);
    TestControl control;
    // No child has the id 99. The exception must leave the control unattached, as the next check
    // shows.
    EXPECT_THROW(BindControl(&exchange, 99, control), CInvalidArgException);
    EXPECT_EQ(control.windowHandle, nullptr);
    EXPECT_THROW(BindControl(nullptr, 99, control), CInvalidArgException);
}

TEST_F(WindowTest, WaitCursorIsRestoredOnEveryExit) {
    // Depths are compared with this starting value, so the test doesn't depend on the count being
    // zero.
    const int depth = WaitCursorDepth();
    {
        CWaitCursor wait;
        EXPECT_EQ(WaitCursorDepth(), depth + 1);
        {
            CWaitCursor nested;
            EXPECT_EQ(WaitCursorDepth(), depth + 2);
        }
        EXPECT_EQ(WaitCursorDepth(), depth + 1);
    }
    EXPECT_EQ(WaitCursorDepth(), depth);
    // Leaving by an exception still runs the destructor of wait during unwinding, so the depth
    // must return to the starting value here too.
    try {
        CWaitCursor wait;
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(WaitCursorDepth(), depth);
}

TEST_F(WindowTest, StringsLoadFromTheResources) {
    RegisterStringResource(17128, u"Name");
    CString text(u"old");
    EXPECT_TRUE(text.LoadString(17128));
    EXPECT_EQ(text.AsU16String(), u"Name");
    // An unknown id doesn't just report failure: it also empties the string, so the "Name" loaded
    // before doesn't remain.
    EXPECT_FALSE(text.LoadString(17999));
    EXPECT_TRUE(text.IsEmpty());
}

} // namespace
