#pragma once

#include <QObject>

class QDBusServiceWatcher;

// Follows whether a D-Bus tray host is on the session bus: the watcher service is there and
// reports a host registered. This is the question Qt asks to choose its D-Bus tray over the
// classic one.
class StatusNotifierWatch : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierWatch(QObject *parent = nullptr);

    bool hostRegistered() const { return m_hostRegistered; }

signals:
    void hostRegisteredChanged(bool registered);

private slots:
    void refresh();

private:
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_hostRegistered = false;
};
