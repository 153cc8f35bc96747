#pragma once
// The tip a view shows when the pointer rests at a point of its viewport, as Qt asks for it.

#include <QApplication>
#include <QHelpEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>

// Qt hides a tip only after a delay; a probe needs it gone at once.
inline void CloseTips() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->inherits("QTipLabel"))
            delete widget;
}

// The tip's text, empty when none shows; the tip is closed again.
inline QString TipAt(QWidget* viewport, QPoint point) {
    CloseTips();
    QHelpEvent request(QEvent::ToolTip, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &request);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    CloseTips();
    return text;
}
