#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// Window messages stand in for the platform messages the shell sends to a window: a message
// number with two parameters, delivered as an event to the window that a handle names.
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam);

    static QEvent::Type eventType();

    std::uint32_t uMsg;
    std::int32_t wParam;
    std::int32_t lParam;
};

// 32-bit handles for windows, so that records can name a window by number.
namespace WindowHandles {

std::uint32_t handleOf(QWidget *window);
QWidget *windowOf(std::uint32_t hWnd);

// Queues the message to the window behind hWnd; false when there is none.
bool postMessage(std::uint32_t hWnd, std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam);

} // namespace WindowHandles

// Mouse messages the notification icon reports.
namespace MouseMessage {
constexpr std::int32_t WM_MOUSEMOVE = 512;
constexpr std::int32_t WM_LBUTTONDOWN = 513;
constexpr std::int32_t WM_LBUTTONUP = 514;
constexpr std::int32_t WM_LBUTTONDBLCLK = 515;
constexpr std::int32_t WM_RBUTTONDOWN = 516;
constexpr std::int32_t WM_RBUTTONUP = 517;
constexpr std::int32_t WM_MBUTTONDOWN = 519;
} // namespace MouseMessage
