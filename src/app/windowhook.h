#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

// Hands every window message of one window to a handler before the window gets it; the
// window's own handling goes on unchanged afterwards.
class WindowHook : public QObject
{
    Q_OBJECT

public:
    using MessageHandler =
        std::function<void(std::uint32_t hWnd, std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam)>;

    explicit WindowHook(MessageHandler handler, QObject *parent = nullptr);

    // Installs the hook on the window behind hWnd; a missing window leaves it uninstalled.
    void HookWindow(std::uint32_t hWnd);
    // Removes the hook; does nothing when none is installed.
    void UnhookWindow();
    bool isInstalled() const { return !PreviousWindowProc.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool WindowHookProc(QObject *watched, QEvent *event);

    MessageHandler m_handler;
    // The hooked window; empty while no hook is installed.
    QPointer<QWidget> PreviousWindowProc;
    std::uint32_t m_hWnd = 0;
};
