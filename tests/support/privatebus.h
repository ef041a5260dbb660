#pragma once

#include <QProcess>
#include <QString>

// A session bus of one test program's own: a dbus-daemon that ends with the test, also when the
// test crashes.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    static bool isInstalled();
    // Starts the daemon and waits for its address; false when it did not come up.
    bool start();
    // Empty until start() succeeded.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
