#pragma once
// Windows, window classes and messages. A window is a platform object behind an opaque handle;
// handles are never reused, so a destroyed window's handle stays invalid for IsWindow and every
// other call. Messages are delivered synchronously by SendMessageW and through the thread's queue
// by PostMessageW, which the running (nested) event loop drains.

#include "platform/win/BaseTypes.h"
#include "platform/win/MessageCodes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// A message as the dialog manager sees it (WM_GETDLGCODE's lParam).
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// The program's own module; resources are looked up in it.
HINSTANCE GetModuleHandleW(LPCWSTR moduleName);

// Window classes. Class names compare without regard to ASCII case.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
int GetClassNameW(HWND window, LPWSTR buffer, int bufferLength);

// Creation sends WM_NCCREATE and WM_CREATE; a -1 from WM_CREATE (or FALSE from WM_NCCREATE)
// destroys the half-made window and returns null. The menu argument of a child window is its id.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID createParam);
// Sends WM_DESTROY to the window and then to its children, then WM_NCDESTROY to the children and
// finally to the window; afterwards every handle of them is invalid.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);

// Runs on the creating thread for each new window after it exists and before its first message
// (WM_NCCREATE), so the application framework can attach its object to the window first.
// Returns the hook it replaces; null removes it.
using WindowCreationHook = void (*)(HWND window, const CREATESTRUCTW* create);
WindowCreationHook SetWindowCreationHook(WindowCreationHook hook);

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}
// Registered messages: the same name (compared without ASCII case) always gives the same number,
// from FIRST_REGISTERED_MESSAGE upwards; 0 for a null or empty name.
UINT RegisterWindowMessageW(LPCWSTR name);

// Slots: GWLP_WNDPROC (subclassing replaces it and returns the old procedure), GWLP_ID,
// GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, GWLP_HINSTANCE, GWLP_HWNDPARENT, and the class's extra
// bytes from offset 0 in steps of a pointer (dialogs: DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER).
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Relations.
HWND GetParent(HWND window);
HWND GetAncestorTopLevel(HWND window);
HWND GetWindow(HWND window, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int bufferLength);
int GetWindowTextLengthW(HWND window);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferLength);
// The user's locale order of two texts, ignoring case: negative, zero or positive. A null
// pointer compares as the empty text.
int lstrcmpiW(LPCWSTR first, LPCWSTR second);

// Buttons.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Visibility, state and geometry. Coordinates are pixels; a child's are relative to its parent's
// client area.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int GetSystemMetrics(int index);

// Keys and mouse buttons as the input being handled saw them: negative (high bit set) while down.
SHORT GetKeyState(int virtualKey);

// Focus and activation.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);

// Painting. WM_SETREDRAW FALSE stops a window's updates until WM_SETREDRAW TRUE.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Icons and cursors. Icon resources are registered by the program (ResourceApi.h).
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_DEFAULTCOLOR = 0;
inline constexpr UINT LR_DEFAULTSIZE = 0x40;
// LoadImageW for IMAGE_ICON at the given size (0 with LR_DEFAULTSIZE: the system's icon size).
HICON LoadIconImageW(HINSTANCE instance, LPCWSTR name, int width, int height);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// The application-wide wait cursor: calls nest, and the cursor returns when the count is back at
// zero.
void BeginWaitCursorOverride();
void EndWaitCursorOverride();
int WaitCursorDepth();

// Runs the thread's pending posted messages and Qt events without waiting.
void PumpPendingMessages();
