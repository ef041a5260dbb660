/*
 * Shows reminders through two chained asynchronous calls: notify asks what the server can do, and
 * the answer lets send issue Notify with the body escaped to suit. The answer to Notify brings the
 * id, kept in m_shown, against which the server's later signals are checked. Both callbacks carry
 * the m_batch of their notify call, so withdrawAll, by counting it up, also stops or closes what
 * is still on its way. Withdrawals stay in m_closing until they finish, and the destructor waits
 * for them.
 */
#include "desktopnotifier.h"

#include "appinfo.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
constexpr uchar CriticalUrgency = 2;
constexpr int IconSize = 48;
constexpr int CloseTimeoutMs = 2000;

QDBusMessage methodCall(const QString &method, const QString &destination = Service)
{
    return QDBusMessage::createMethodCall(destination, Path, Interface, method);
}

// The server's raw image: width, height, row stride, alpha, bits per sample, channels, bytes.
QVariant imageData(const QImage &image)
{
    // This format fixes the byte order as red, green, blue, alpha on every machine, which the 8
    // bits and 4 channels below describe.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    // The types matter as well as the order: bytesPerLine is wider than int and would go out as
    // another D-Bus type. A 48 by 48 image has a stride of 192 and 9216 bytes.
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes());
    argument.endStructure();
    return QVariant::fromValue(argument);
}

} // namespace

QVariantList NotificationFields::arguments() const
{
    QVariantMap allHints = hints;
    if (!image.isNull())
        allHints.insert(QStringLiteral("image-data"), imageData(image));
    // The C++ types make up the call's D-Bus signature, susssasa{sv}i, so a field of another
    // integer type would no longer match Notify. A replacesId of 0 asks for a new notification.
    return {appName, replacesId, appIcon, summary, body, actions, allHints, expireTimeout};
}

DesktopNotifier::DesktopNotifier(const QIcon &icon, QObject *parent)
    : DesktopNotifier(icon, QDBusConnection::sessionBus(), parent)
{
}

// An icon that yields no pixmap leaves m_image null, and the image hint is then left out.
DesktopNotifier::DesktopNotifier(const QIcon &icon, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_image(icon.pixmap(IconSize).toImage())
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    // A server that went away took its notifications along.
    auto *owner = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { m_shown.clear(); });
}

DesktopNotifier::~DesktopNotifier()
{
    // Each call ends by its own timeout at the latest; they run side by side.
    for (QDBusPendingCallWatcher *closing : std::as_const(m_closing))
        closing->waitForFinished();
}

NotificationFields DesktopNotifier::reminderFields(const QString &message, const QString &desktopEntry,
                                                   const QImage &image, bool bodyMarkup, int snoozeMinutes)
{
    NotificationFields fields;
    fields.appName = AppInfo::AppTitle;
    fields.appIcon = desktopEntry;
    fields.summary = AppInfo::AppTitle;
    // Escaped, a < b is sent as a &lt; b; a server that reads no markup would show those entities
    // as they stand.
    fields.body = bodyMarkup ? message.toHtmlEscaped() : message;
    // The urgency hint is a byte on the bus. fromValue keeps the uchar, where a plain 2 would
    // travel as an int.
    fields.hints.insert(QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency));
    if (!desktopEntry.isEmpty())
        fields.hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    // The user takes it back with the alert's OK; it must not go away by itself before.
    fields.expireTimeout = 0;
    fields.image = image;
    // A flat list of pairs: each key, which comes back in ActionInvoked, is followed by the label
    // shown.
    fields.actions = {SnoozeAction, tr("Snooze %1 min").arg(snoozeMinutes), OkAction, tr("OK")};
    return fields;
}

void DesktopNotifier::notify(const QString &message, int snoozeMinutes)
{
    if (!m_bus.isConnected())
        return;
    // Taken before the question is sent. If it is 3 here and withdrawAll makes it 4 before the
    // answer comes, the reminder is never sent.
    const quint64 batch = m_batch;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, message, snoozeMinutes, batch] {
        // Deleted later, as the watcher is still emitting the signal that runs this.
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> capabilities = *watcher;
        // No server on the bus: the alert window stands alone.
        if (capabilities.isError() || batch != m_batch)
            return;
        send(message, snoozeMinutes, capabilities.value().contains(QStringLiteral("body-markup")), batch);
    });
}

void DesktopNotifier::send(const QString &message, int snoozeMinutes, bool bodyMarkup, quint64 batch)
{
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call.setArguments(reminderFields(message, AppInfo::DesktopId, m_image, bodyMarkup, snoozeMinutes).arguments());
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, batch] {
        watcher->deleteLater();
        const QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isError())
            return;
        const quint32 id = reply.value();
        // The sender's unique name, such as :1.42, although the call was addressed to the
        // well-known one.
        const QString server = reply.reply().service();
        // Withdrawn while Notify was under way: the notification exists by now, so it has to be
        // closed. It never enters m_shown and is not announced.
        if (batch != m_batch) {
            close(id, server);
            return;
        }
        m_shown.insert(id, server);
        emit notificationShown(id);
    });
}

void DesktopNotifier::withdrawAll()
{
    // Reaches the calls still unanswered; the loop below reaches the notifications that already
    // have an id.
    ++m_batch;
    for (auto shown = m_shown.cbegin(); shown != m_shown.cend(); ++shown)
        close(shown.key(), shown.value());
    // Emptied without waiting for the server, so an action reported for one of these from now on
    // is ignored.
    m_shown.clear();
}

void DesktopNotifier::close(quint32 id, const QString &server)
{
    // Addressed to the server that gave the id: should it have gone, the request goes nowhere.
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"), server);
    call.setArguments({id});
    // The timeout also bounds how long the destructor can wait for this call.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CloseTimeoutMs), this);
    m_closing.insert(watcher);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        m_closing.remove(watcher);
        watcher->deleteLater();
    });
}

// The reason makes no difference. An id not in the table, such as one withdrawAll has cleared, is
// passed over.
void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // The signal goes to every client of the server: only ours count, and only while shown.
    if (m_shown.contains(id))
        emit actionInvoked(id, action);
}
