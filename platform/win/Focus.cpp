// Keyboard focus and activation, on Qt's focus and active window.

#include <QApplication>
#include <QPointer>

#include "platform/win/WindowObject.h"

namespace {

// Qt reports no focus widget until the window system has activated the window; the window
// last given focus answers for it meanwhile.
QPointer<QWidget>& PendingFocus() {
    static QPointer<QWidget> widget;
    return widget;
}

} // namespace

HWND GetFocus() {
    if (QWidget* focus = QApplication::focusWidget())
        return WindowContainingWidget(focus);
    QPointer<QWidget>& pending = PendingFocus();
    if (!QApplication::activeWindow() && pending && pending->window()->focusWidget() == pending)
        return WindowContainingWidget(pending.data());
    return nullptr;
}

HWND SetFocus(HWND window) {
    const HWND previous = GetFocus();
    if (!window) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        PendingFocus() = nullptr;
        return previous;
    }
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !widget->isEnabled())
        return nullptr;
    QWidget* top = widget->window();
    if (top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    PendingFocus() = widget;
    return previous;
}

HWND GetActiveWindow() {
    return WindowContainingWidget(QApplication::activeWindow());
}

HWND SetActiveWindow(HWND window) {
    const HWND previous = GetActiveWindow();
    QWidget* widget = WidgetOfWindow(window);
    if (!widget)
        return nullptr;
    widget->window()->activateWindow();
    return previous;
}
