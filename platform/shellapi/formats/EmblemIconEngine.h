#pragma once
// An icon with an emblem drawn in one corner at half its size: links and shared folders are
// shown so. Drawn when painted, at whatever size is asked, so nothing is rendered ahead.

#include <QIcon>
#include <QIconEngine>

class EmblemIconEngine : public QIconEngine {
public:
    enum class Corner { BottomLeft, BottomRight };

    // A null `base` gives the emblem alone in its corner, transparent elsewhere: an overlay image.
    EmblemIconEngine(QIcon base, QIcon emblem, Corner corner);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QIcon base;
    QIcon emblem;
    Corner corner;
};
