#include "notifyshell.h"

#include "statusnotifierwatch.h"
#include "windowmessage.h"

#include <QHash>
#include <QMenu>
#include <QTimer>

namespace NotifyIcon {

QString fitTip(const QString &tip)
{
    return fitTip(tip, qsizetype(sizeof(TrayIconRecord::szTip)) - 1); // the NUL
}

QString fitTip(const QString &tip, qsizetype room)
{
    if (tip.toLocal8Bit().size() <= room)
        return tip;
    // An encoding without the ellipsis would show a question mark.
    QString ellipsis(QChar(0x2026));
    if (QString::fromLocal8Bit(ellipsis.toLocal8Bit()) != ellipsis)
        ellipsis = QStringLiteral("...");
    const qsizetype ellipsisBytes = ellipsis.toLocal8Bit().size();

    // The longest start of whole characters that leaves room for the ellipsis.
    qsizetype end = 0;
    while (end < tip.size()) {
        const qsizetype next = end + (tip[end].isHighSurrogate() && end + 1 < tip.size() ? 2 : 1);
        if (tip.left(next).toLocal8Bit().size() + ellipsisBytes > room)
            break;
        end = next;
    }
    qsizetype cut = end;
    while (cut > 0 && !tip[cut].isSpace())
        --cut;
    QString kept = tip.left(cut > 0 ? cut : end);
    // A colon or comma before the ellipsis would promise a word that is not there.
    while (!kept.isEmpty() && (kept.back().isSpace() || QStringView(u",;:").contains(kept.back())))
        kept.chop(1);
    return kept + ellipsis;
}

std::array<char, 64> tipField(const QString &tip)
{
    std::array<char, 64> field;
    field.fill(' ');
    const QByteArray bytes = fitTip(tip).toLocal8Bit().left(int(field.size()) - 1);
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

std::int32_t mouseMessageFor(QSystemTrayIcon::ActivationReason reason, TrayKind kind)
{
    using namespace MouseMessage;
    switch (reason) {
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Trigger: return kind == TrayKind::DBus ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
    case QSystemTrayIcon::Context: return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONDOWN;
    case QSystemTrayIcon::Unknown: break;
    }
    return 0;
}

} // namespace NotifyIcon

SystemTrayShell::SystemTrayShell(QObject *parent)
    : QObject(parent)
    , m_watch(new StatusNotifierWatch(this))
{
    // The first answer tells what Qt found when it chose, at start-up.
    connect(m_watch, &StatusNotifierWatch::known, this, [this] { kind(); });
}

SystemTrayShell::~SystemTrayShell()
{
    for (auto &[key, icon] : m_icons)
        delete icon;
}

NotifyIcon::TrayKind SystemTrayShell::kind() const
{
    // Qt chooses once per process, when it is first asked: the D-Bus tray if a host is there.
    if (!m_kind) {
        if (!m_watch->isKnown())
            return NotifyIcon::TrayKind::Classic;
        m_kind = m_watch->hostRegistered() ? NotifyIcon::TrayKind::DBus : NotifyIcon::TrayKind::Classic;
    }
    return *m_kind;
}

bool SystemTrayShell::isAvailable() const
{
    // Until the watch knows, Qt's own answer, which is right at start-up: Qt asks the bus
    // itself, once, when its tray is first wanted.
    if (!m_watch->isKnown())
        return QSystemTrayIcon::isSystemTrayAvailable();
    // Qt keeps answering yes for a D-Bus tray whose host has gone; the watch knows better.
    if (kind() == NotifyIcon::TrayKind::DBus)
        return m_watch->hostRegistered();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayShell::availabilityHandlerSet()
{
    if (m_watchingAvailability)
        return;
    m_watchingAvailability = true;
    m_lastAvailable = isAvailable();
    connect(m_watch, &StatusNotifierWatch::hostRegisteredChanged, this, &SystemTrayShell::watchAvailability);
    // A classic tray host says nothing when it goes or comes: look now and then. The kind may
    // be known only after the bus's first answer.
    auto *poll = new QTimer(this);
    poll->setInterval(1000);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (m_watch->isKnown() && kind() == NotifyIcon::TrayKind::DBus)
            poll->stop();
        else
            watchAvailability();
    });
    poll->start();
}

void SystemTrayShell::watchAvailability()
{
    const bool available = isAvailable();
    if (available == m_lastAvailable)
        return;
    m_lastAvailable = available;
    reportAvailability(available);
}

void SystemTrayShell::setIconMenu(std::uint32_t hWnd, std::uint32_t uID, QMenu *menu)
{
    const Key key{hWnd, uID};
    m_menus[key] = menu;
    if (const auto found = m_icons.find(key); found != m_icons.end())
        found->second->setContextMenu(menu);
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
        m_menus.erase(key);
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
        if (const auto menu = m_menus.find(key); menu != m_menus.end())
            icon->setContextMenu(menu->second);
        if (record.uFlags & NIF_MESSAGE) {
            const std::uint32_t hWnd = record.hWnd;
            const std::uint32_t uID = record.uID;
            const std::uint32_t callback = record.uCallbackMessage;
            // The kind as known by the time of the click, the bus's first answer included.
            connect(icon, &QSystemTrayIcon::activated, this,
                    [this, hWnd, uID, callback](QSystemTrayIcon::ActivationReason reason) {
                        if (const std::int32_t mouse = mouseMessageFor(reason, kind()))
                            WindowHandles::postMessage(hWnd, callback, std::int32_t(uID), mouse);
                    });
        }
        icon->show();
    }
    return true;
}
