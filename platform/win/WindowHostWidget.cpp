#include "platform/win/WindowHostWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>

#include "platform/win/WindowObject.h"

namespace {

// The control with the keyboard focus always shows it, however the focus got there. Qt's styles
// draw focus frames only in a window marked for keyboard focus changes, which only Qt's own Tab
// handling marks (dialogs replace it) and every activation clears again.
void ShowFocusInEveryWindow() {
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now)
            now->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    });
}

} // namespace

WindowHostWidget::WindowHostWidget(HWND window, QWidget* parent) : QWidget(parent), window(window) {
    if (!parent) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        ShowFocusInEveryWindow();
    }
}

QPainter* WindowHostWidget::PaintEventPainter() {
    if (!inPaintEvent)
        return nullptr;
    if (!painter)
        painter = new QPainter(this);
    return painter;
}

void WindowHostWidget::FinishPainter() {
    delete painter;
    painter = nullptr;
}

void WindowHostWidget::paintEvent(QPaintEvent* event) {
    if (!IsWindow(window))
        return;
    ScopedQtDispatch dispatch;
    inPaintEvent = true;
    paintRect = event->rect();
    SendMessageW(window, WM_PAINT, 0, 0);
    // A procedure that never called EndPaint must not leave the painter open past the event.
    FinishPainter();
    inPaintEvent = false;
}

void WindowHostWidget::closeEvent(QCloseEvent* event) {
    // Closing is the window procedure's decision: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE, whose
    // default handling destroys the window (or, for a dialog, cancels it).
    event->ignore();
    if (!IsWindow(window))
        return;
    ScopedQtDispatch dispatch;
    const QPoint cursor = QCursor::pos();
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE,
                 MAKELPARAM(static_cast<WORD>(cursor.x()), static_cast<WORD>(cursor.y())));
}

void WindowHostWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !IsWindow(window))
        return;
    ScopedQtDispatch dispatch;
    WPARAM kind = SIZE_RESTORED;
    if (isMinimized())
        kind = SIZE_MINIMIZED;
    else if (isMaximized())
        kind = SIZE_MAXIMIZED;
    SendMessageW(window, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(width()), static_cast<WORD>(height())));
}
