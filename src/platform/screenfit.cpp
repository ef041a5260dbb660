#include "screenfit.h"

#include "displayserver.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

ScreenFit::ScreenFit(QObject *parent)
    : QObject(parent)
{
}

void ScreenFit::installWhereNeeded()
{
    if (!DisplayServer::isWayland())
        qApp->installEventFilter(new ScreenFit(qApp));
}

QRect ScreenFit::keptInside(const QRect &frame, const QRect &area)
{
    const int lastLeft = std::max(area.left(), area.left() + area.width() - frame.width());
    const int lastTop = std::max(area.top(), area.top() + area.height() - frame.height());
    return QRect(QPoint(std::clamp(frame.left(), area.left(), lastLeft), std::clamp(frame.top(), area.top(), lastTop)),
                 frame.size());
}

void ScreenFit::fit(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = keptInside(frame, screen->availableGeometry());
    if (fitted != frame)
        window->move(window->pos() + (fitted.topLeft() - frame.topLeft()));
}

namespace {

// Windows the toolkit places itself, next to what opened them.
bool placedByToolkit(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}

bool frameless(const QWidget *window)
{
    return window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
}

} // namespace

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return false;
    switch (event->type()) {
    case QEvent::Show: {
        // A spontaneous show is the window manager's (a restore), not an opening.
        if (event->spontaneous() || placedByToolkit(window))
            break;
        m_framing.removeAll(nullptr);
        // After the window's own placement in its showEvent. The frame's size is a guess
        // until the window manager has put its frame around the window; then it is fitted again.
        QMetaObject::invokeMethod(window, [window] { fit(window); }, Qt::QueuedConnection);
        if (!frameless(window) && !m_framing.contains(window))
            m_framing.append(window);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (m_framing.contains(window) && window->windowHandle() && !window->windowHandle()->frameMargins().isNull()) {
            m_framing.removeAll(window);
            fit(window);
        }
        break;
    case QEvent::Hide:
        if (!event->spontaneous())
            m_framing.removeAll(window);
        break;
    default:
        break;
    }
    return false;
}
