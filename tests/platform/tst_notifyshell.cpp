#include "notifyshell.h"
#include "testsupport.h"
#include "windowmessage.h"

class tst_NotifyShell : public QObject
{
    Q_OBJECT

private slots:
    void activationToMouseMessage_data();
    void activationToMouseMessage();
};

void tst_NotifyShell::activationToMouseMessage_data()
{
    using namespace MouseMessage;
    using NotifyIcon::TrayKind;
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<TrayKind>("kind");
    QTest::addColumn<int>("message");

    // A D-Bus tray host reports every click as one activation and never a double click.
    QTest::newRow("D-Bus click opens") << QSystemTrayIcon::Trigger << TrayKind::DBus << WM_LBUTTONDBLCLK;
    QTest::newRow("classic click does not") << QSystemTrayIcon::Trigger << TrayKind::Classic << WM_LBUTTONUP;
    QTest::newRow("classic double click") << QSystemTrayIcon::DoubleClick << TrayKind::Classic << WM_LBUTTONDBLCLK;
    QTest::newRow("D-Bus double click") << QSystemTrayIcon::DoubleClick << TrayKind::DBus << WM_LBUTTONDBLCLK;
    QTest::newRow("classic menu") << QSystemTrayIcon::Context << TrayKind::Classic << WM_RBUTTONUP;
    QTest::newRow("D-Bus menu") << QSystemTrayIcon::Context << TrayKind::DBus << WM_RBUTTONUP;
    QTest::newRow("middle") << QSystemTrayIcon::MiddleClick << TrayKind::DBus << WM_MBUTTONDOWN;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << TrayKind::DBus << 0;
}

void tst_NotifyShell::activationToMouseMessage()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(NotifyIcon::TrayKind, kind);
    QFETCH(int, message);
    QCOMPARE(NotifyIcon::mouseMessageFor(reason, kind), message);
}

VANTLE_TEST_MAIN(tst_NotifyShell)
#include "tst_notifyshell.moc"
