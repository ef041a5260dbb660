#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

// Follows whether a D-Bus tray host is on the session bus: the watcher service is there and
// reports a host registered. This is the question Qt asks to choose its D-Bus tray over the
// classic one. The bus is asked without waiting: until its first answer the watch knows
// nothing, and says no host.
class StatusNotifierWatch : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierWatch(QObject *parent = nullptr);
    explicit StatusNotifierWatch(const QDBusConnection &bus, QObject *parent = nullptr);

    bool hostRegistered() const { return m_hostRegistered; }
    // The bus has answered once at least, or there is no bus to ask.
    bool isKnown() const { return m_known; }

signals:
    void hostRegisteredChanged(bool registered);
    // Once, with the first answer.
    void known();

private slots:
    void refresh();

private:
    void answer(bool registered);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_hostRegistered = false;
    bool m_known = false;
    // Only the answer to the latest question counts.
    quint64 m_asked = 0;
};
