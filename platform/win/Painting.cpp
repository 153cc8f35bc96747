// Painting: a device context wraps the painter of the widget's paint event in progress, and
// invalidation and redrawing go to Qt's update machinery.

#include <QPainter>
#include <QPointer>

#include <unordered_set>

#include "platform/win/DeviceContext.h"
#include "platform/win/WindowHostWidget.h"
#include "platform/win/WindowObject.h"

struct HDC__ {
    // The painter is the host widget's; asking for it each time means a context kept past its
    // paint event paints nowhere instead of through a dead painter.
    QPointer<WindowHostWidget> host;
};

namespace {

std::unordered_set<HDC__*>& LiveContexts() {
    static std::unordered_set<HDC__*> contexts;
    return contexts;
}

WindowHostWidget* HostOf(HWND window) {
    return dynamic_cast<WindowHostWidget*>(WidgetOfWindow(window));
}

template <typename Action>
void ForWindowWidgets(HWND window, Action action) {
    WindowObject* object = FindWindowObject(window);
    if (!object || !object->widget)
        return;
    action(object->widget.data());
    for (const QPointer<QWidget>& routed : object->routedWidgets)
        if (routed)
            action(routed.data());
}

} // namespace

QPainter* PainterOfDc(HDC dc) {
    if (!dc || !LiveContexts().count(dc) || !dc->host)
        return nullptr;
    return dc->host->PaintEventPainter();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget || !paint)
        return nullptr;
    WindowHostWidget* host = HostOf(window);
    const bool painting = host && host->InPaintEvent();
    auto* dc = new HDC__{painting ? host : nullptr};
    LiveContexts().insert(dc);
    const QRect rect = painting ? host->PaintEventRect() : widget->rect();
    paint->hdc = dc;
    paint->fErase = TRUE;
    paint->rcPaint =
        RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    return dc;
}

BOOL EndPaint(HWND /*window*/, const PAINTSTRUCT* paint) {
    // The window may have been destroyed while it painted; the context is freed all the same.
    if (!paint || !LiveContexts().count(paint->hdc))
        return FALSE;
    HDC dc = paint->hdc;
    LiveContexts().erase(dc);
    if (dc->host)
        dc->host->FinishPainter();
    delete dc;
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL /*erase*/) {
    if (!IsWindow(window))
        return FALSE;
    ForWindowWidgets(window, [rect](QWidget* widget) {
        if (rect)
            widget->update(
                QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
        else
            widget->update();
    });
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!IsWindow(window))
        return FALSE;
    ScopedQtDispatch dispatch;
    ForWindowWidgets(window, [](QWidget* widget) {
        if (widget->isVisible() && widget->updatesEnabled())
            widget->repaint();
    });
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN /*region*/, UINT flags) {
    if (!IsWindow(window))
        return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_INTERNALPAINT))
        InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(window);
    return TRUE;
}
