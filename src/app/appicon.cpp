#include "appicon.h"

#include "appinfo.h"

#include <QPainter>
#include <QPixmap>

namespace AppIcon {

namespace {

struct Block
{
    int x, y, width, height;
    QRgb colour;
};

// A desk calendar page with a red header and a small bell, in the 16-colour palette, on a
// 16 x 16 grid; later blocks paint over earlier ones.
constexpr Block Blocks[] = {
    {1, 2, 14, 13, 0x000000},
    {2, 6, 12, 8, 0xffffff},
    {2, 3, 12, 3, 0xff0000},
    // Rings.
    {4, 1, 2, 3, 0x808080},
    {10, 1, 2, 3, 0x808080},
    // Bell.
    {6, 8, 4, 4, 0x808000},
    {5, 11, 6, 1, 0x808000},
    {7, 7, 2, 1, 0x808000},
    {7, 12, 2, 1, 0x000000},
};

} // namespace

QImage picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    for (const Block &b : Blocks) {
        p.setBrush(QColor(b.colour));
        p.drawRect(b.x, b.y, b.width, b.height);
    }
    return image;
}

QByteArray svg()
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                      "viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">\n";
    for (const Block &b : Blocks) {
        text += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                    .arg(b.x)
                    .arg(b.y)
                    .arg(b.width)
                    .arg(b.height)
                    .arg(QColor(b.colour).name())
                    .toUtf8();
    }
    text += "</svg>\n";
    return text;
}

QIcon drawn()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(QPixmap::fromImage(picture(size)));
    return icon;
}

QIcon fromTheme()
{
    // What QIcon::fromTheme with a fallback takes for a usable theme icon.
    const QIcon icon = QIcon::fromTheme(AppInfo::DesktopId);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return {};
    return icon;
}

QIcon create()
{
    const QIcon themed = fromTheme();
    return themed.isNull() ? drawn() : themed;
}

} // namespace AppIcon
