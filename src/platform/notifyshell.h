#pragma once

#include <QIcon>
#include <QObject>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class QSystemTrayIcon;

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

// The tip as the record holds it: the text, one NUL, then blanks to the end of the field.
std::array<char, 64> tipField(const QString &tip);
QString tipText(const std::array<char, 64> &field);

// 32-bit handles for icons, so that the record can name one.
std::uint32_t iconHandle(const QIcon &icon);
QIcon iconOf(std::uint32_t hIcon);
} // namespace NotifyIcon

// What the program needs of the desktop's notification area.
class NotifyShell
{
public:
    virtual ~NotifyShell() = default;
    // Adds or deletes the icon the record describes; true when the shell took the request.
    virtual bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) = 0;
    // Whether the desktop has a notification area at all.
    virtual bool isAvailable() const = 0;
};

// The real notification area, through QSystemTrayIcon. Mouse events on an icon arrive at the
// record's window as window messages: uCallbackMessage, wParam = uID, lParam = the mouse message.
class SystemTrayShell : public QObject, public NotifyShell
{
    Q_OBJECT

public:
    explicit SystemTrayShell(QObject *parent = nullptr);
    ~SystemTrayShell() override;

    bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) override;
    bool isAvailable() const override;

private:
    using Key = std::pair<std::uint32_t, std::uint32_t>; // hWnd, uID
    std::map<Key, QSystemTrayIcon *> m_icons;
};
