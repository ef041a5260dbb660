#pragma once

#include <QIcon>
#include <QObject>

#include <QSystemTrayIcon>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QMenu;
class StatusNotifierWatch;

// The notification icon's record, laid out as the shell's first-version narrow record: 88 bytes,
// little-endian integers on every machine this runs on.
struct TrayIconRecord
{
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t hIcon = 0;
    std::array<char, 64> szTip{};
};
static_assert(sizeof(TrayIconRecord) == 88, "the record's size is part of its contract");

namespace NotifyIcon {
constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;

// The tip as the field can hold it: whole when it fits, else cut after the last whole word that
// leaves room for an ellipsis (…), and within a word only when the first word is too long.
QString fitTip(const QString &tip);
// The same within `room` bytes of the local encoding.
QString fitTip(const QString &tip, qsizetype room);
// The tip as the record holds it: fitTip's text, one NUL, then blanks to the end of the field.
std::array<char, 64> tipField(const QString &tip);
QString tipText(const std::array<char, 64> &field);

// 32-bit handles for icons, so that the record can name one.
std::uint32_t iconHandle(const QIcon &icon);
QIcon iconOf(std::uint32_t hIcon);

// The two kinds of notification area. On the classic one a double click opens; a D-Bus tray
// host reports any click as a single activation, which must then open.
enum class TrayKind { Classic, DBus };
// The mouse message an activation of the icon stands for; 0 for none.
std::int32_t mouseMessageFor(QSystemTrayIcon::ActivationReason reason, TrayKind kind);
} // namespace NotifyIcon

// What the program needs of the desktop's notification area.
class NotifyShell
{
public:
    virtual ~NotifyShell() = default;
    // Adds or deletes the icon the record describes; true when the shell took the request.
    virtual bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) = 0;
    // Whether the desktop has a notification area at all, at this moment.
    virtual bool isAvailable() const = 0;
    // The menu of the icon that hWnd and uID name, now or once it is added; the caller keeps
    // the menu alive while the icon exists.
    virtual void setIconMenu(std::uint32_t hWnd, std::uint32_t uID, QMenu *menu)
    {
        Q_UNUSED(hWnd);
        Q_UNUSED(uID);
        Q_UNUSED(menu);
    }

    // Called when the notification area comes or goes.
    void setAvailabilityHandler(std::function<void(bool available)> handler)
    {
        m_availabilityHandler = std::move(handler);
        availabilityHandlerSet();
    }

protected:
    virtual void availabilityHandlerSet() {}
    void reportAvailability(bool available)
    {
        if (m_availabilityHandler)
            m_availabilityHandler(available);
    }

private:
    std::function<void(bool)> m_availabilityHandler;
};

// The real notification area, through QSystemTrayIcon. Mouse events on an icon arrive at the
// record's window as window messages: uCallbackMessage, wParam = uID, lParam = the mouse message.
// Which kind of tray Qt uses is settled, as Qt settles it at start-up, by the bus's first answer;
// until that comes, Qt's own answer says whether there is a tray.
class SystemTrayShell : public QObject, public NotifyShell
{
    Q_OBJECT

public:
    explicit SystemTrayShell(QObject *parent = nullptr);
    ~SystemTrayShell() override;

    bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) override;
    bool isAvailable() const override;
    void setIconMenu(std::uint32_t hWnd, std::uint32_t uID, QMenu *menu) override;

    NotifyIcon::TrayKind kind() const;

protected:
    void availabilityHandlerSet() override;

private:
    using Key = std::pair<std::uint32_t, std::uint32_t>; // hWnd, uID
    void watchAvailability();

    std::map<Key, QSystemTrayIcon *> m_icons;
    std::map<Key, QMenu *> m_menus;
    StatusNotifierWatch *m_watch = nullptr;
    mutable std::optional<NotifyIcon::TrayKind> m_kind;
    bool m_watchingAvailability = false;
    bool m_lastAvailable = false;
};
