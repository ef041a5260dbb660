/*
 * Gives widgets 32-bit numbers and queues numbered messages to them as Qt events: handleOf fills
 * one table for the whole process, and postMessage finds the widget again through windowOf.
 */
#include "windowmessage.h"

#include <QCoreApplication>
#include <QHash>

WindowMessageEvent::WindowMessageEvent(std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam)
    : QEvent(eventType())
    , uMsg(uMsg)
    , wParam(wParam)
    , lParam(lParam)
{
}

QEvent::Type WindowMessageEvent::eventType()
{
    // Each call of registerEventType gives another number, so the first is kept.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace WindowHandles {

namespace {

struct Table
{
    // A QPointer turns null when its widget is destroyed, so an old handle then finds no window.
    QHash<std::uint32_t, QPointer<QWidget>> windows;
    std::uint32_t next = 0x1000;
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

std::uint32_t handleOf(QWidget *window)
{
    if (!window)
        return 0;
    Table &t = table();
    for (auto it = t.windows.cbegin(); it != t.windows.cend(); ++it) {
        if (it.value() == window)
            return it.key();
    }
    const std::uint32_t handle = t.next;
    t.next += 4;
    t.windows.insert(handle, window);
    return handle;
}

QWidget *windowOf(std::uint32_t hWnd)
{
    return table().windows.value(hWnd).data();
}

bool postMessage(std::uint32_t hWnd, std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam)
{
    QWidget *window = windowOf(hWnd);
    if (!window)
        return false;
    // The event queue takes the event over and deletes it.
    QCoreApplication::postEvent(window, new WindowMessageEvent(uMsg, wParam, lParam));
    return true;
}

} // namespace WindowHandles
