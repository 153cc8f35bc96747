#pragma once
// Internal to platform/win: the object behind a window handle and the class it was made from.
// Code that calls a window procedure must look the object up again afterwards: the procedure may
// have destroyed the window, and then the object is gone.

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/WideText.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowHandles.h"
#include "platform/win/WindowWidgets.h"

#include <QEventLoop>

struct WindowClassRecord {
    std::u16string name;
    WNDCLASSW info{};
    ControlWidgetFactory factory = nullptr; // null: a plain host widget
    ATOM atom = 0;
    int liveWindows = 0;
};

// A modal run of DialogBoxParamW; it outlives the dialog window, which may be destroyed first.
struct ModalRun {
    QEventLoop loop;
    bool ended = false;
    INT_PTR result = -1;
};

// What a dialog keeps beyond an ordinary window.
struct DialogState {
    QFont font;
    int baseUnitX = 0;
    int baseUnitY = 0;
    int defaultId = 0; // 0: find the BS_DEFPUSHBUTTON control
    bool ended = false;
    INT_PTR result = 0;
    ModalRun* modalRun = nullptr;
};

struct WindowObject {
    HWND handle = nullptr;
    std::shared_ptr<WindowClassRecord> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extraBytes;
    HWND parent = nullptr; // child windows only
    HWND owner = nullptr;  // top-level windows only
    std::vector<HWND> children;
    QPointer<QWidget> widget;
    std::vector<QPointer<QWidget>> routedWidgets;
    std::u16string text;
    bool destroying = false;
    bool takesFocus = true; // the widget accepts focus at all (not a static or a group box)
    bool redrawSuspended = false;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    std::unique_ptr<DialogState> dialog;
};

// The live object of a handle, or null.
inline WindowObject* FindLiveWindowObject(HWND window) {
    const size_t index = window_handles::IndexOf(window);
    if (index >= windowSlots.count)
        return nullptr;
    const WindowSlot& slot = windowSlots.entries[index];
    return reinterpret_cast<ULONG_PTR>(window) == slot.handle ? slot.object : nullptr;
}

// Sets ERROR_INVALID_WINDOW_HANDLE; null.
WindowObject* RefuseWindowHandle();

// The live object of a handle, or null (with ERROR_INVALID_WINDOW_HANDLE) for a dead or bad one.
inline WindowObject* FindWindowObject(HWND window) {
    if (WindowObject* object = FindLiveWindowObject(window))
        return object;
    return RefuseWindowHandle();
}
// Top-level windows in creation order, children of nobody.
const std::vector<HWND>& TopLevelWindows();
// The widget's window, walking up from a widget that is part of a control (an inner widget).
HWND WindowContainingWidget(const QWidget* widget);
// The dialog a window belongs to: the nearest ancestor (or itself) made by the dialog code.
HWND DialogOfWindow(HWND window);

// Window class lookup by name or atom.
std::shared_ptr<WindowClassRecord> FindWindowClass(LPCWSTR classNameOrAtom);

// The input filter that each window's widget gets (Input.cpp).
QObject& InputFilter();
// Qt's focus policy from the window's style: WS_TABSTOP controls by tab and click, others by click.
void ApplyFocusPolicy(WindowObject& window);

// The text as a QString, or an empty one for a null pointer.
QString QStringOfWide(LPCWSTR text);
