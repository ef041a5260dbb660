#include "appicon.h"

#include <QPainter>
#include <QPixmap>

namespace AppIcon {

namespace {

// A desk calendar page with a red header and a small bell, in the 16-colour palette.
QPixmap drawPage(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.scale(size / 16.0, size / 16.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(1, 2, 14, 13);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(2, 6, 12, 8);
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(2, 3, 12, 3);
    // Rings.
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(4, 1, 2, 3);
    p.drawRect(10, 1, 2, 3);
    // Bell.
    p.setBrush(QColor(128, 128, 0));
    p.drawRect(6, 8, 4, 4);
    p.drawRect(5, 11, 6, 1);
    p.drawRect(7, 7, 2, 1);
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(7, 12, 2, 1);
    return pixmap;
}

} // namespace

QIcon create()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(drawPage(size));
    return icon;
}

} // namespace AppIcon
