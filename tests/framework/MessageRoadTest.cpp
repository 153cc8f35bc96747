// The road of a message through the framework: every override on it runs, in the same order and
// with the same results, whichever shortcut the dispatch takes; the class's table follows the
// object through construction and destruction; Default() answers for the innermost message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/Wnd.h"
#include "platform/win/WindowWidgets.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Sends private messages through framework windows and compares the recorded steps and results
// with exact expectations. The window classes here append to one shared trace as a message passes
// WindowProc, OnWndMsg, the message table and, if no entry takes it, DefWindowProc and the window
// procedure underneath. Handlers and procedures return distinct numbers, so a result also shows
// which of them answered. Other tests send messages from destructors, call Default() while
// messages are nested, and use handles whose window is gone. The trace must be cleared before each
// step whose entries are compared on their own.
constexpr UINT WM_ROAD_TAKEN = WM_APP + 1;  // a table entry takes it
constexpr UINT WM_ROAD_PLAIN = WM_APP + 2;  // no entry anywhere
constexpr UINT WM_ROAD_SWITCH = WM_APP + 3; // taken by a different entry in each class
constexpr UINT WM_ROAD_NESTED = WM_APP + 4;
constexpr UINT NOTIFY_ROAD_REFLECTED = 0xFFFFFD00u;
constexpr UINT NOTIFY_ROAD_PARENTS = 0xFFFFFD01u;
// Has to agree in three places: the id the child window is created with, the idFrom of the test's
// notification header, and the parent's OnNotify entry.
constexpr int CONTROL_ID = 9;

// Shared by all windows because TracingProcedure is a plain function without an object to keep a
// log in.
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// The procedure under the framework's: the system's default one, traced.
LRESULT TracingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The filter keeps system traffic such as creation and sizing out of the trace. The number is
    // the offset from WM_APP, so WM_ROAD_PLAIN shows up as "previous 2".
    if (message >= WM_APP)
        Trace().push_back("previous " + std::to_string(message - WM_APP));
    // Carries wParam in the answer, which proves that the parameter survived the whole road:
    // wParam 4 gives 504 here.
    if (message == WM_ROAD_PLAIN)
        return 500 + static_cast<LRESULT>(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr const WCHAR* tracingClass = u"FrameworkRoadTracingControl";

bool RegisterTracingClass() {
    // SetUp asks for the class before each test, but registering the same name twice fails. The
    // static runs the registration once and keeps its outcome for later calls.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TracingProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = tracingClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

// Overrides every step of the road and traces it.
class OverridingWindow : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<OverridingWindow>(
            CWnd::GetMessageTable(), OnMessage(WM_ROAD_TAKEN, &OverridingWindow::OnTaken),
            OnReflectedNotify(NOTIFY_ROAD_REFLECTED, &OverridingWindow::OnReflected));
        return &table;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // WM_NOTIFY is traced too, although it lies below WM_APP. The expected notification traces
        // hold no "WindowProc" entry, which shows that a reflected notification reaches the
        // control through OnChildNotify and not through its window procedure.
        if (message >= WM_APP || message == WM_NOTIFY)
            Trace().push_back("WindowProc");
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message >= WM_APP || message == WM_NOTIFY)
            Trace().push_back("WindowProc gives " + std::to_string(result));
        return result;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP)
            Trace().push_back("DefWindowProc");
        // The added 1 marks the result as having passed this override. For WM_ROAD_PLAIN with
        // wParam 4 the procedure below gives 504 and the caller sees 505.
        return CWnd::DefWindowProc(message, wParam, lParam) + (message >= WM_APP ? 1 : 0);
    }

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message >= WM_APP)
            Trace().push_back("OnWndMsg");
        // The base call looks up the table and runs the handler, so "OnTaken" lands between the
        // two entries of this method. When it returns true, DefWindowProc is not reached.
        const bool taken = CWnd::OnWndMsg(message, wParam, lParam, result);
        if (message >= WM_APP)
            Trace().push_back(taken ? "OnWndMsg took it" : "OnWndMsg left it");
        return taken;
    }
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        Trace().push_back("OnChildNotify");
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }

private:
    LRESULT OnTaken(WPARAM wParam, LPARAM) {
        Trace().push_back("OnTaken");
        return 100 + static_cast<LRESULT>(wParam);
    }
    // A void handler counts as having dealt with the notification, so the parent's table is not
    // asked. The 61 becomes the result of the message sent to the parent.
    void OnReflected(NMHDR*, LRESULT* result) {
        Trace().push_back("OnReflected");
        *result = 61;
    }
};

class TracingParent : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<TracingParent>(
            CWnd::GetMessageTable(),
            OnNotify(NOTIFY_ROAD_PARENTS, CONTROL_ID, &TracingParent::OnParents));
        return &table;
    }

private:
    void OnParents(NMHDR*, LRESULT* result) {
        Trace().push_back("parent OnParents");
        *result = 72;
    }
};

// Each class's table takes WM_ROAD_SWITCH with its own handler; the destructors send it while
// the object is, in turn, of each class.
class SwitchBase : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<SwitchBase>(
            CWnd::GetMessageTable(), OnMessage(WM_ROAD_SWITCH, &SwitchBase::OnSwitchBase));
        return &table;
    }
    ~SwitchBase() override {
        // In this destructor's body the object is only a SwitchBase, so the virtual
        // GetMessageTable returns the base table and the answer is 1. An object whose window was
        // destroyed beforehand has no handle and adds nothing to the trace.
        if (windowHandle)
            Trace().push_back("~SwitchBase gets " + std::to_string(SendMessage(WM_ROAD_SWITCH)));
    }

private:
    LRESULT OnSwitchBase(WPARAM, LPARAM) { return 1; }
};

class SwitchDerived : public SwitchBase {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<SwitchDerived>(
            SwitchBase::GetMessageTable(),
            OnMessage(WM_ROAD_SWITCH, &SwitchDerived::OnSwitchDerived));
        return &table;
    }
    ~SwitchDerived() override {
        // Members are still alive in the destructor's body and the object is still a
        // SwitchDerived, so the derived handler must answer with 14.
        Trace().push_back("~SwitchDerived gets " + std::to_string(SendMessage(WM_ROAD_SWITCH)));
    }

private:
    // Reads a member of the derived part on purpose: "derived part" has 12 characters, so the
    // answer is 2 + 12 = 14. Running this handler from ~SwitchBase would touch a string already
    // destroyed.
    LRESULT OnSwitchDerived(WPARAM, LPARAM) { return 2 + static_cast<LRESULT>(marker.size()); }
    std::string marker = "derived part";
};

// Handlers that call Default() around a message to another window.
class DefaultingWindow : public CWnd {
public:
    const MessageTable* GetMessageTable() const override {
        static const MessageTable table = MessageTable::Of<DefaultingWindow>(
            CWnd::GetMessageTable(), OnMessage(WM_ROAD_PLAIN, &DefaultingWindow::OnPlain),
            OnMessage(WM_ROAD_NESTED, &DefaultingWindow::OnNested));
        return &table;
    }
    DefaultingWindow* other = nullptr;

private:
    LRESULT OnPlain(WPARAM, LPARAM) {
        if (!other)
            return Default();
        // While the other window handles its message, that one is the current one.
        other->SendMessage(WM_ROAD_NESTED);
        // The nested message is finished, so Default() must again mean this window's own message
        // with its original parameters. With wParam 7 the traced procedure gives 507.
        const LRESULT own = Default();
        Trace().push_back("outer Default gives " + std::to_string(own));
        return own;
    }
    LRESULT OnNested(WPARAM, LPARAM) {
        // Asks the other window for its default while this window's message is the innermost one.
        // The other window's message is only suspended, so the answer must be 0 and the procedure
        // below must not run.
        Trace().push_back("inner sees the outer Default give " + std::to_string(other->Default()));
        return 0;
    }
};

class MessageRoadTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, which could not
        // create its windows without this class.
        ASSERT_TRUE(RegisterTracingClass());
        Trace().clear();
        windowsAtStart = LiveWindowCount();
    }
    void TearDown() override {
        EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "windows left behind";
        ReleasedResourcesTest::TearDown();
    }

    HWND MakeTracingChild(HWND parent) {
        // For a WS_CHILD window the menu argument carries the child's id, hence the cast of
        // CONTROL_ID.
        return CreateWindowExW(0, tracingClass, u"", WS_CHILD, 0, 0, 40, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(CONTROL_ID)),
                               GetModuleHandleW(nullptr), nullptr);
    }

    int windowsAtStart = 0;
};

TEST_F(MessageRoadTest, EveryOverrideRunsInOrderWithItsResult) {
    TracingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, 0));
    OverridingWindow control;
    // Subclassing puts the framework's procedure above TracingProcedure, which becomes the
    // previous one that DefWindowProc ends in.
    ASSERT_TRUE(control.SubclassWindow(MakeTracingChild(parent.windowHandle)));

    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {WM_ROAD_TAKEN,
         3,
         103,
         {"WindowProc", "OnWndMsg", "OnTaken", "OnWndMsg took it", "WindowProc gives 103"}},
        {WM_ROAD_PLAIN,
         4,
         505,
         {"WindowProc", "OnWndMsg", "OnWndMsg left it", "DefWindowProc", "previous 2",
          "WindowProc gives 505"}},
    };
    // Twice: the second round runs on what the first one learnt about the class.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            Trace().clear();
            EXPECT_EQ(control.SendMessage(c.message, c.wParam), c.result) << c.message;
            EXPECT_EQ(Trace(), c.trace) << c.message << " in round " << round;
        }

    // A notification the control reflects stops there; one it leaves reaches the parent's table.
    NMHDR header{control.windowHandle, static_cast<UINT_PTR>(CONTROL_ID), NOTIFY_ROAD_REFLECTED};
    Trace().clear();
    // Sent to the parent, as a real control would do. The parent first offers it to the control
    // named in the header, and the reflected entry takes it.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, CONTROL_ID, reinterpret_cast<LPARAM>(&header)), 61);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnChildNotify", "OnReflected"}));
    header.code = NOTIFY_ROAD_PARENTS;
    Trace().clear();
    // The same header with the other code: the control is asked first but has no entry for it, so
    // the parent's entry answers.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, CONTROL_ID, reinterpret_cast<LPARAM>(&header)), 72);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnChildNotify", "parent OnParents"}));

    // A window subclassed after the framework: its procedure runs first and passes on.
    const HWND window = control.windowHandle;
    // Static because the replacement below must convert to a plain function pointer, and a lambda
    // that captures a local cannot.
    static WNDPROC frameworkProcedure = nullptr;
    frameworkProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message >= WM_APP)
                Trace().push_back("outer subclass");
            return CallWindowProcW(frameworkProcedure, hwnd, message, wParam, lParam);
        })));
    Trace().clear();
    // The result is 500 + 1 from the procedure below, plus 1 from the DefWindowProc override.
    EXPECT_EQ(SendMessageW(window, WM_ROAD_PLAIN, 1, 0), 502);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"outer subclass", "WindowProc", "OnWndMsg",
                                                 "OnWndMsg left it", "DefWindowProc", "previous 2",
                                                 "WindowProc gives 502"}));
    // Puts the framework's procedure back on top before the windows are destroyed, so the extra
    // layer takes no part in their destruction.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameworkProcedure));
    control.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(MessageRoadTest, TheTableFollowsTheObjectThroughItsDestructors) {
    {
        SwitchDerived window;
        ASSERT_TRUE(
            window.CreateEx(0, nullptr, u"switch", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
        EXPECT_EQ(window.SendMessage(WM_ROAD_SWITCH), 14);
        EXPECT_EQ(window.SendMessage(WM_ROAD_SWITCH), 14) << "the second time from what it knows";
        // The base object of the same window's class, made after the derived one was seen.
        SwitchBase base;
        ASSERT_TRUE(base.CreateEx(0, nullptr, u"base", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
        EXPECT_EQ(base.SendMessage(WM_ROAD_SWITCH), 1);
        // Destroyed by hand so that the destructor of base finds no handle and leaves the trace to
        // the derived object.
        base.DestroyWindow();
    }
    // Checked outside the block because the entries are written by the destructors at its closing
    // brace, while the derived object's window still exists.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"~SwitchDerived gets 14", "~SwitchBase gets 1"}));
}

TEST_F(MessageRoadTest, DefaultAnswersForTheInnermostMessageOnly) {
    DefaultingWindow outer;
    DefaultingWindow inner;
    ASSERT_TRUE(outer.CreateEx(0, tracingClass, u"outer", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
    ASSERT_TRUE(inner.CreateEx(0, tracingClass, u"inner", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
    outer.other = &inner;
    inner.other = &outer;

    EXPECT_EQ(outer.SendMessage(WM_ROAD_PLAIN, 7), 507);
    // There is no "previous 4" because OnNested returns without calling its own Default().
    EXPECT_EQ(Trace(), (std::vector<std::string>{"inner sees the outer Default give 0",
                                                 "previous 2", "outer Default gives 507"}));
    EXPECT_EQ(outer.Default(), 0) << "no message is being handled";
    outer.DestroyWindow();
    inner.DestroyWindow();
}

TEST_F(MessageRoadTest, DeadHandlesAnswerNothingAndSayWhy) {
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"gone", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
    const HWND gone = window.windowHandle;
    window.DestroyWindow();
    // The slot is taken again at once; the old handle must not reach the new window.
    CWnd next;
    ASSERT_TRUE(next.CreateEx(0, nullptr, u"next", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
    EXPECT_NE(next.windowHandle, gone);

    // Three kinds of bad handle: one whose window was destroyed, null, and a bit pattern that was
    // not handed out by any creation here.
    for (HWND bad : {gone, static_cast<HWND>(nullptr), reinterpret_cast<HWND>(~ULONG_PTR{0xF})}) {
        // Reset before each call, so the error read afterwards must come from that call and not
        // from the one before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SendMessageW(bad, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(DefWindowProcW(bad, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FirstExtraPointer(bad), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    // Four characters for "next". This shows that the zeros above came from refused handles and
    // not from a window without text.
    EXPECT_EQ(SendMessageW(next.windowHandle, WM_GETTEXTLENGTH, 0, 0), 4);
    next.DestroyWindow();
}

} // namespace
