#pragma once
// The widget of a window of a program-registered class: a top-level Qt window for a top-level
// window, a plain child widget for a child. It turns Qt's painting and closing into messages.

#include <QWidget>

#include "platform/win/BaseTypes.h"

class QPainter;

class WindowHostWidget : public QWidget {
public:
    WindowHostWidget(HWND window, QWidget* parent);

    HWND Window() const { return window; }
    // The painter of the paint event in progress, made on first use by BeginPaint; null outside
    // a paint event.
    QPainter* PaintEventPainter();
    void FinishPainter();
    bool InPaintEvent() const { return inPaintEvent; }
    QRect PaintEventRect() const { return paintRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HWND window;
    bool inPaintEvent = false;
    QRect paintRect;
    QPainter* painter = nullptr;
};
