#include "platform/shellapi/formats/EmblemIconEngine.h"

#include <QPainter>
#include <QPixmap>

EmblemIconEngine::EmblemIconEngine(QIcon base, QIcon emblem, Corner corner)
    : base(std::move(base)), emblem(std::move(emblem)), corner(corner) {}

void EmblemIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state) {
    if (!base.isNull())
        base.paint(painter, rect, Qt::AlignCenter, mode, state);
    const int side = std::max(1, std::min(rect.width(), rect.height()) / 2);
    const int left = corner == Corner::BottomLeft ? rect.left() : rect.right() + 1 - side;
    emblem.paint(painter, QRect(left, rect.bottom() + 1 - side, side, side), Qt::AlignCenter, mode,
                 state);
}

QPixmap EmblemIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (size.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QSize EmblemIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return size;
}

QList<QSize> EmblemIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return base.isNull() ? emblem.availableSizes(mode, state) : base.availableSizes(mode, state);
}

QIconEngine* EmblemIconEngine::clone() const {
    return new EmblemIconEngine(base, emblem, corner);
}

QString EmblemIconEngine::key() const {
    return QStringLiteral("EmblemIconEngine");
}

bool EmblemIconEngine::isNull() {
    return base.isNull() && emblem.isNull();
}
