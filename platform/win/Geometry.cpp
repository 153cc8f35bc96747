// Visibility, enabled state, position and size. A top-level window's size is its client size
// (the frame is the desktop's); a child's position is relative to its parent's client area.

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/win/WindowObject.h"

namespace {

// RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself. Left 10 and width 100 must give 110, where right() would say 109.
RECT RectOf(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void ShowTopLevel(QWidget* widget, int command) {
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // showNormal is used only to leave the minimized or maximized state; otherwise a plain
        // show is enough.
        if (widget->isMinimized() || widget->isMaximized())
            widget->showNormal();
        else
            widget->show();
        break;
    case SW_SHOWNOACTIVATE:
        // Set only around this one show, so later shows activate the window as usual.
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        widget->show();
        break;
    }
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    WindowObject* object = FindWindowObject(window);
    if (!object || !object->widget)
        return FALSE;
    // Reports the window's own style bit from before the call; a hidden parent does not matter
    // here, unlike in IsWindowVisible.
    const BOOL wasVisible = (object->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    // WM_SHOWWINDOW goes out only on a real change and before the widget changes. Its handler may
    // destroy the window, so the object is looked up again afterwards.
    if (show != static_cast<bool>(wasVisible)) {
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        object = FindWindowObject(window);
        if (!object || !object->widget)
            return wasVisible;
    }
    QWidget* widget = object->widget.data();
    if (!show) {
        object->style &= ~WS_VISIBLE;
        widget->hide();
    } else {
        object->style |= WS_VISIBLE;
        // Minimize, maximize and restore commands apply to top-level windows only; a child is
        // simply shown.
        if (object->parent)
            widget->show();
        else
            ShowTopLevel(widget, command);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    // Every window up to the top level needs WS_VISIBLE. A parent handle that no longer resolves
    // ends the loop with FALSE.
    for (WindowObject* object = FindWindowObject(window); object;
         object = object->parent ? FindWindowObject(object->parent) : nullptr) {
        if (!(object->style & WS_VISIBLE))
            return FALSE;
        if (!object->parent)
            return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return FALSE;
    const BOOL wasDisabled = (object->style & WS_DISABLED) ? TRUE : FALSE;
    // The two flags are opposites, so unequal means the window is already in the wanted state:
    // enable 1 with wasDisabled 0 has nothing to do and sends no message.
    if (static_cast<bool>(enable) != static_cast<bool>(wasDisabled))
        return wasDisabled;
    if (enable)
        object->style &= ~WS_DISABLED;
    else
        object->style |= WS_DISABLED;
    if (object->widget)
        object->widget->setEnabled(enable != FALSE);
    // Sent after both the style bit and the widget have changed, so a handler that queries the
    // window sees the new state. The object is not used after this, as the handler may destroy it.
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    WindowObject* object = FindWindowObject(window);
    return object && !(object->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    WindowObject* object = FindWindowObject(window);
    // A child window is never reported as iconic.
    if (!object || !object->widget || object->parent)
        return FALSE;
    return object->widget->isMinimized() ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
    // Both position and size are applied; the z-order is left alone.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int width, int height,
                  UINT flags) {
    WindowObject* object = FindWindowObject(window);
    if (!object || !object->widget)
        return FALSE;
    QWidget* widget = object->widget.data();
    // Negative sizes are treated as 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (object->parent) {
        // Starting from the current geometry keeps whichever half the flags exclude, and a single
        // setGeometry applies position and size together.
        QRect geometry = widget->geometry();
        if (!(flags & SWP_NOMOVE))
            geometry.moveTo(x, y);
        if (!(flags & SWP_NOSIZE))
            geometry.setSize(QSize(width, height));
        widget->setGeometry(geometry);
    } else {
        if (!(flags & SWP_NOMOVE))
            widget->move(x, y);
        if (!(flags & SWP_NOSIZE)) {
            // Without WS_THICKFRAME the user must not resize the window, so its size is fixed
            // rather than just set. A later call replaces the fixed size.
            if (object->style & WS_THICKFRAME)
                widget->resize(width, height);
            else
                widget->setFixedSize(width, height);
        }
    }
    // Runs last so the window appears with its new geometry. If both flags are given, showing
    // wins.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOWNA);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !rect)
        return FALSE;
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !rect)
        return FALSE;
    // A top-level window includes the desktop's frame here, so its rectangle can be larger than
    // its client rectangle. A child's is its own area moved to screen coordinates.
    if (widget->isWindow())
        *rect = RectOf(widget->frameGeometry());
    else
        *rect = RectOf(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !point)
        return FALSE;
    // Qt maps from the widget's own top left corner, the same origin GetClientRect uses.
    const QPoint global = widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{global.x(), global.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !point)
        return FALSE;
    const QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{local.x(), local.y()};
    return TRUE;
}

// LoadIconImageW and DrawIcon take their default icon size from here. An unlisted index gives 0,
// as do the screen sizes when there is no screen.
int GetSystemMetrics(int index) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 0;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}
