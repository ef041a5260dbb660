/*
 * Watches one widget through a Qt event filter, from HookWindow to UnhookWindow, and passes the
 * WindowMessageEvents sent to it on to a callback.
 */
#include "windowhook.h"

#include "windowmessage.h"

WindowHook::WindowHook(MessageHandler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

void WindowHook::HookWindow(std::uint32_t hWnd)
{
    QWidget *window = WindowHandles::windowOf(hWnd);
    if (!window)
        return;
    window->installEventFilter(this);
    PreviousWindowProc = window;
    m_hWnd = hWnd;
}

void WindowHook::UnhookWindow()
{
    // The QPointer clears itself when the widget is destroyed, so unhooking after that does
    // nothing.
    if (PreviousWindowProc.isNull())
        return;
    PreviousWindowProc->removeEventFilter(this);
    PreviousWindowProc = nullptr;
    m_hWnd = 0;
}

bool WindowHook::eventFilter(QObject *watched, QEvent *event)
{
    return WindowHookProc(watched, event);
}

bool WindowHook::WindowHookProc(QObject *watched, QEvent *event)
{
    if (watched == PreviousWindowProc.data() && event->type() == WindowMessageEvent::eventType()) {
        const auto *message = static_cast<WindowMessageEvent *>(event);
        try {
            if (m_handler)
                m_handler(m_hWnd, message->uMsg, message->wParam, message->lParam);
        } catch (...) {
            // A failing step is skipped: the window always gets its message.
        }
    }
    // False, also after a handler that threw, lets the event go on to the widget; true would
    // swallow it.
    return false;
}
