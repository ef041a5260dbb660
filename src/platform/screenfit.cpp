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

namespace {

// Windows placed by the toolkit next to what opened them, and the tray icon, which the tray
// places.
bool placedElsewhere(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop
           || window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

// The frame the window manager drew around the last window it framed: the best guess for a
// window it has not framed yet.
QMargins &lastFrame()
{
    static QMargins margins;
    return margins;
}

} // namespace

void ScreenFit::fit(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    const QScreen *screen = window->screen();
    if (!handle || !screen)
        return;
    const QMargins margins = shrink(window);
    // Where the program chose no place, the window manager chose one on the screen.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QRect frame = QRect(window->geometry()).marginsAdded(margins);
    const QRect fitted = keptInside(frame, screen->availableGeometry());
    if (fitted != frame)
        handle->setFramePosition(fitted.topLeft());
}

QMargins ScreenFit::shrink(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QScreen *screen = window->screen();
    if (!handle || !screen)
        return {};
    QMargins margins = handle->frameMargins();
    if (!margins.isNull())
        lastFrame() = margins;
    else if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
        margins = lastFrame();
    const QSize room = screen->availableGeometry().size().shrunkBy(margins);
    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize smaller = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (smaller != window->size())
            window->resize(smaller);
    }
    return margins;
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A spontaneous show is a restore, not an opening.
        if (!widget->isWindow() || event->spontaneous() || placedElsewhere(widget) || !widget->windowHandle())
            return false;
        m_opening.removeIf([](const Opening &opening) { return !opening.widget || !opening.window; });
        m_opening.append({widget, widget->windowHandle()});
        // Made small enough before the window manager places it, after the window's own sizing
        // in its showEvent. Its place is checked once it is on the screen: until then the
        // window's idea of where it is may lag behind what the window manager did with it.
        QMetaObject::invokeMethod(widget, [widget] { shrink(widget); }, Qt::QueuedConnection);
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
