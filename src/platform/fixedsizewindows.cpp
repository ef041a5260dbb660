/*
 * An application-wide event filter that takes the maximised state back from windows whose minimum
 * and maximum sizes are equal. It lets every event through and makes the change afterwards, from a
 * zero timer.
 */
#include "fixedsizewindows.h"

#include "displayserver.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FixedSizeWindows::FixedSizeWindows(QObject *parent)
    : QObject(parent)
{
}

void FixedSizeWindows::installWhereNeeded()
{
    if (DisplayServer::isWayland())
        qApp->installEventFilter(new FixedSizeWindows(qApp));
}

bool FixedSizeWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (window->isWindow() && window->isMaximized() && window->minimumSize() == window->maximumSize()) {
        // Not from inside the state change that is being delivered.
        QTimer::singleShot(0, window, [window] {
            // Clears only the maximised bit. A window deleted before the timer fires cancels the
            // call.
            window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        });
    }
    return false;
}
