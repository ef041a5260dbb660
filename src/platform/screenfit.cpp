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
    QWindow *handle = window->windowHandle();
    const QScreen *screen = window->screen();
    if (!handle || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = handle->frameMargins();
    const QSize room = area.size().shrunkBy(margins);
    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize smaller = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (smaller != window->size())
            window->resize(smaller);
    }
    const QRect frame = QRect(window->geometry()).marginsAdded(margins);
    const QRect fitted = keptInside(frame, area);
    if (fitted != frame)
        handle->setFramePosition(fitted.topLeft());
}

namespace {

// Windows placed by the toolkit next to what opened them, and the tray icon, which the tray
// places.
bool placedElsewhere(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop
           || window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

} // namespace

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A spontaneous show is a restore, not an opening.
        if (!widget->isWindow() || event->spontaneous() || placedElsewhere(widget) || !widget->windowHandle())
            return false;
        m_opening.removeIf([](const Opening &opening) { return !opening.widget || !opening.window; });
        m_opening.append({widget, widget->windowHandle()});
        // After the window's own placement in its showEvent, with the frame a guess: the window
        // manager frames the window before it first shows it, and then it is fitted again.
        QMetaObject::invokeMethod(widget, [widget] { fit(widget); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
        const auto opening = std::find_if(m_opening.begin(), m_opening.end(),
                                          [watched](const Opening &candidate) { return candidate.window == watched; });
        if (opening != m_opening.end() && static_cast<QWindow *>(watched)->isExposed()) {
            QPointer<QWidget> widget = opening->widget;
            m_opening.erase(opening);
            if (widget)
                fit(widget);
        }
    }
    return false;
}
