/*
 * Asks a D-Bus connection, without blocking, whether a tray host is registered, and keeps the
 * latest answer. A new owner of the watcher service, or a host coming or going, leads to
 * refresh(), which sends a fresh question. Its reply goes to answer(), which stores the state and
 * emits the signals.
 */
#include "statusnotifierwatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A hung bus must not leave the question open for D-Bus's default 25 seconds.
constexpr int CallTimeoutMs = 2000;
} // namespace

StatusNotifierWatch::StatusNotifierWatch(QObject *parent)
    : StatusNotifierWatch(QDBusConnection::sessionBus(), parent)
{
}

StatusNotifierWatch::StatusNotifierWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        // No question will be sent, so known() is never emitted here; a caller has to read
        // isKnown() after construction.
        m_known = true;
        return;
    }
    m_watcher = new QDBusServiceWatcher(WatcherService, m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierWatch::refresh);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        // The slot is looked up by name at run time, so refresh() must stay a declared slot.
        m_bus.connect(WatcherService, WatcherPath, WatcherService, QLatin1String(signal), this,
                      SLOT(refresh()));
    }
    refresh();
}

void StatusNotifierWatch::refresh()
{
    QDBusMessage get = QDBusMessage::createMethodCall(WatcherService, WatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that is not running is no host; the bus must not start one to answer.
    get.setAutoStartService(false);
    const quint64 asked = ++m_asked;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, asked] {
        watcher->deleteLater();
        // With questions 1 and 2 both out, m_asked is 2, so reply 1 is dropped whenever it
        // arrives.
        if (asked != m_asked)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // An error, a timeout included, counts as no host, so a failed first call also settles the
        // state.
        answer(!reply.isError() && reply.value().variant().toBool());
    });
}

void StatusNotifierWatch::answer(bool registered)
{
    const bool first = !m_known;
    // Set before either signal, so that their slots already find isKnown() true.
    m_known = true;
    if (registered != m_hostRegistered) {
        m_hostRegistered = registered;
        emit hostRegisteredChanged(registered);
    }
    if (first)
        emit known();
}
