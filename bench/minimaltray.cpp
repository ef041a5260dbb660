// The yardstick for the start benchmark: the least a Qt program can do to sit in the tray.
// One icon drawn in code (no image plug-in, no text), no window, no timer.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(4, 4, 24, 24, QColor(40, 120, 200));
    }
    QSystemTrayIcon icon{QIcon(picture)};
    icon.show();
    return app.exec();
}
