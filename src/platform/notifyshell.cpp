#include "notifyshell.h"

#include "windowmessage.h"

#include <QHash>
#include <QSystemTrayIcon>

namespace NotifyIcon {

std::array<char, 64> tipField(const QString &tip)
{
    std::array<char, 64> field;
    field.fill(' ');
    const QByteArray bytes = tip.toLocal8Bit().left(int(field.size()) - 1);
    std::copy(bytes.cbegin(), bytes.cend(), field.begin());
    field[size_t(bytes.size())] = '\0';
    return field;
}

QString tipText(const std::array<char, 64> &field)
{
    const auto end = std::find(field.cbegin(), field.cend(), '\0');
    return QString::fromLocal8Bit(field.data(), qsizetype(end - field.cbegin()));
}

namespace {
QHash<std::uint32_t, QIcon> &icons()
{
    static QHash<std::uint32_t, QIcon> table;
    return table;
}
} // namespace

std::uint32_t iconHandle(const QIcon &icon)
{
    const auto handle = std::uint32_t(0x2000 + icons().size() * 4);
    icons().insert(handle, icon);
    return handle;
}

QIcon iconOf(std::uint32_t hIcon)
{
    return icons().value(hIcon);
}

} // namespace NotifyIcon

SystemTrayShell::SystemTrayShell(QObject *parent)
    : QObject(parent)
{
}

SystemTrayShell::~SystemTrayShell()
{
    for (auto &[key, icon] : m_icons)
        delete icon;
}

bool SystemTrayShell::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayShell::Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record)
{
    using namespace NotifyIcon;
    const Key key{record.hWnd, record.uID};
    const auto found = m_icons.find(key);

    if (dwMessage == NIM_DELETE) {
        if (found == m_icons.end())
            return false;
        found->second->hide();
        delete found->second;
        m_icons.erase(found);
        return true;
    }
    if (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY)
        return false;
    if ((dwMessage == NIM_ADD) == (found != m_icons.end()))
        return false;

    QSystemTrayIcon *icon = found != m_icons.end() ? found->second : new QSystemTrayIcon;
    if (record.uFlags & NIF_ICON)
        icon->setIcon(iconOf(record.hIcon));
    if (record.uFlags & NIF_TIP)
        icon->setToolTip(tipText(record.szTip));
    if (dwMessage == NIM_ADD) {
        m_icons.emplace(key, icon);
        if (record.uFlags & NIF_MESSAGE) {
            const std::uint32_t hWnd = record.hWnd;
            const std::uint32_t uID = record.uID;
            const std::uint32_t callback = record.uCallbackMessage;
            connect(icon, &QSystemTrayIcon::activated, this,
                    [hWnd, uID, callback](QSystemTrayIcon::ActivationReason reason) {
                        using namespace MouseMessage;
                        std::int32_t mouse = 0;
                        switch (reason) {
                        case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
                        case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONUP; break;
                        case QSystemTrayIcon::Context: mouse = WM_RBUTTONUP; break;
                        case QSystemTrayIcon::MiddleClick: mouse = WM_MBUTTONDOWN; break;
                        case QSystemTrayIcon::Unknown: return;
                        }
                        WindowHandles::postMessage(hWnd, callback, std::int32_t(uID), mouse);
                    });
        }
        icon->show();
    }
    return true;
}
