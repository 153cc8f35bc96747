/*
 * Backs the window tests with a window procedure that records each message before a test's handler
 * can answer it, and with a fixture that resets this state around every test. The log and the
 * handler are single function-local statics, shared by all windows of both test classes. A test
 * installs a handler, creates windows, then reads the log; teardown destroys tracked windows and
 * compares the live count with the one taken in setup.
 */
#include "tests/win/WindowTestSupport.h"

#include <QTest>

std::vector<LoggedMessage>& MessageLog() {
    static std::vector<LoggedMessage> log;
    return log;
}

TestHandler& TestWindowHandler() {
    static TestHandler handler;
    return handler;
}

namespace {

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before dispatch, so handled messages appear too, and an outer message precedes those
    // its handler triggers.
    MessageLog().push_back({window, message, wParam, lParam});
    if (TestHandler& handler = TestWindowHandler())
        if (std::optional<LRESULT> result = handler(window, message, wParam, lParam))
            return *result;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterTestWindowClasses() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    windowClass.lpszClassName = kTestWindowClass;
    RegisterClassW(&windowClass);
    // The second class reuses the structure, so it shares the procedure and extra bytes.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpszClassName = kTestDoubleClickClass;
    RegisterClassW(&windowClass);
}

std::vector<LoggedMessage> LoggedOf(UINT message, HWND window) {
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& logged : MessageLog())
        if (logged.message == message && (!window || logged.window == window))
            found.push_back(logged);
    return found;
}

void WindowTest::SetUp() {
    RegisterTestWindowClasses();
    // Pumped before the baseline count and the clear, so leftover messages affect neither.
    PumpPendingMessages();
    windowsAtStart = LiveWindowCount();
    MessageLog().clear();
    TestWindowHandler() = nullptr;
}

void WindowTest::TearDown() {
    // Dropped first: the test body has returned, and destruction messages must not reach a handler
    // that captured its locals.
    TestWindowHandler() = nullptr;
    // Newest first, so owned windows go before owners created earlier; IsWindow skips those
    // already gone.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (IsWindow(*it))
            DestroyWindow(*it);
    PumpPendingMessages();
    EXPECT_EQ(LiveWindowCount(), windowsAtStart) << "a window outlived its test";
    MessageLog().clear();
}

HWND WindowTest::Track(HWND window) {
    made.push_back(window);
    return window;
}

HWND WindowTest::MakeTopLevel(DWORD style, int width, int height, HWND owner) {
    HWND window = CreateWindowExW(0, kTestWindowClass, u"Test", style, 20, 20, width, height, owner,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(window);
    return Track(window);
}

// Not tracked: the child is destroyed along with its parent.
HWND WindowTest::MakeChild(HWND parent, int id, int x, int y, int width, int height, DWORD style) {
    HWND window = CreateWindowExW(0, kTestWindowClass, u"Child", WS_CHILD | style, x, y, width,
                                  height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(window);
    return window;
}

HWND WindowTest::MakeControl(HWND parent, LPCWSTR className, LPCWSTR text, int id, DWORD style,
                             int x, int y, int width, int height) {
    HWND window = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                  height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(window);
    return window;
}

// A failed ASSERT leaves only this function; the calling test carries on.
void WindowTest::ShowAndActivate(HWND window) {
    ShowWindow(window, SW_SHOW);
    QWidget* widget = WidgetOfWindow(window);
    ASSERT_TRUE(widget);
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget, 2000));
    PumpPendingMessages();
}

QPoint CentreOf(HWND window) {
    QWidget* widget = WidgetOfWindow(window);
    // A 100 by 40 widget gives (49, 19), as QRect's right and bottom edges are 99 and 39; without
    // a widget the result is (0, 0).
    return widget ? widget->rect().center() : QPoint();
}
