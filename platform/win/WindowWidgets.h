#pragma once
// The Qt side of windows, for the platform's own controls (platform/comctl and later views).
//
// Every window has a QWidget. A control class registers a factory that makes the widget of each
// new window of the class; the window layer installs its input filter on that widget, so Qt input
// reaches the control's window procedure as messages. When the procedure passes an input message
// on to DefWindowProcW, Qt's own handling of the input proceeds; when it does not, the filter eats
// the Qt event. Code that sends messages from a Qt signal or event handler of a control opens a
// ScopedQtDispatch first, so that windows destroyed by the message have their widgets deleted
// only after Qt has finished with the event.

#include <cstring>
#include <string_view>

#include "platform/win/WindowApi.h"
#include "platform/win/WindowHandles.h"

class QWidget;

using ControlWidgetFactory = QWidget* (*)(HWND window, const CREATESTRUCTW& create,
                                          QWidget* parentWidget);

// Registers a window class whose windows show the factory's widget. The factory runs before
// WM_NCCREATE; a null result fails the creation.
ATOM RegisterControlClass(const WNDCLASSW* windowClass, ControlWidgetFactory factory);

// The widget of a live window, or null.
QWidget* WidgetOfWindow(HWND window);
// The window whose widget (or routed widget) this is, or null.
HWND WindowOfWidget(const QWidget* widget);
// Sends the input of another widget (an item view's viewport) through the window's procedure, in
// the window's client coordinates, under the same pass-on rule.
void RouteInputThrough(HWND window, QWidget* widget);

// Sends an input message as the filter does; true when the procedure passed it to DefWindowProcW.
bool DispatchInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Marks the time during which Qt is inside an event or signal of one of our widgets.
class ScopedQtDispatch {
public:
    ScopedQtDispatch();
    ~ScopedQtDispatch();
    ScopedQtDispatch(const ScopedQtDispatch&) = delete;
    ScopedQtDispatch& operator=(const ScopedQtDispatch&) = delete;
};
bool IsInsideQtDispatch();

// What a control's notification needs in one window lookup: the window GetParent gives, with
// GetDlgCtrlID's answer in *id; null (and *id 0) for a dead handle.
HWND NotificationParent(HWND control, UINT_PTR* id);
// FirstExtraPointer for a window without the pointer or a bad handle: 0, with the error set.
LONG_PTR FirstExtraPointerOfOtherWindow(HWND window);
// GetWindowLongPtrW(window, 0) without the slot switch: the first extra pointer, where the
// controls keep their state. Each message to a control asks, so the answer is inline.
inline LONG_PTR FirstExtraPointer(HWND window) {
    const size_t index = window_handles::IndexOf(window);
    if (index < windowSlots.count) [[likely]] {
        const WindowSlot& slot = windowSlots.entries[index];
        if (reinterpret_cast<ULONG_PTR>(window) == slot.handle && slot.firstExtra) [[likely]] {
            LONG_PTR value = 0;
            std::memcpy(&value, slot.firstExtra, sizeof value);
            return value;
        }
    }
    return FirstExtraPointerOfOtherWindow(window);
}

// Whether WM_SETREDRAW FALSE holds the window's drawing.
bool IsRedrawSuspended(HWND window);

// Number of live windows (tests check that none is left behind).
int LiveWindowCount();
