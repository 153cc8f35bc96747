#pragma once
// Shared by the window and control tests: a logging window class whose behaviour a test sets,
// and a fixture that checks that every window made was destroyed.

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "platform/win/DialogApi.h"
#include "platform/win/WindowWidgets.h"

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The class "QuillmereTestWindow": logs every message, then asks the test's handler; a handler
// that returns a value has handled the message, otherwise DefWindowProcW runs.
inline constexpr const WCHAR* kTestWindowClass = u"QuillmereTestWindow";
// The same with CS_DBLCLKS.
inline constexpr const WCHAR* kTestDoubleClickClass = u"QuillmereTestDoubleClickWindow";
using TestHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

std::vector<LoggedMessage>& MessageLog();
TestHandler& TestWindowHandler();
void RegisterTestWindowClasses();
// The logged messages of one number (of one window, when given).
std::vector<LoggedMessage> LoggedOf(UINT message, HWND window = nullptr);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND MakeTopLevel(DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, int width = 300,
                      int height = 200, HWND owner = nullptr);
    HWND MakeChild(HWND parent, int id, int x = 10, int y = 10, int width = 100, int height = 40,
                   DWORD style = WS_VISIBLE);
    HWND MakeControl(HWND parent, LPCWSTR className, LPCWSTR text, int id, DWORD style, int x,
                     int y, int width, int height);
    // Shows the top-level window and waits until Qt has made it active.
    void ShowAndActivate(HWND window);
    HWND Track(HWND window);

private:
    int windowsAtStart = 0;
    std::vector<HWND> made;
};

// The widget centre of a window, in its own widget coordinates.
QPoint CentreOf(HWND window);
