/*
 * Checks two pure conversions of the tray icon code: a Qt activation reason to the mouse message
 * it stands for, and a tip of any length to one that fits its fixed field. Both run from tables
 * and need no tray.
 */
#include "notifyshell.h"
#include "testsupport.h"
#include "windowmessage.h"

class tst_NotifyShell : public QObject
{
    Q_OBJECT

private slots:
    void activationToMouseMessage_data();
    void activationToMouseMessage();
    void longTipShortenedAtAWord_data();
    void longTipShortenedAtAWord();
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
    // The same reason gives another message here, because a classic host can report the double
    // click by itself.
    QTest::newRow("classic click does not") << QSystemTrayIcon::Trigger << TrayKind::Classic << WM_LBUTTONUP;
    QTest::newRow("classic double click") << QSystemTrayIcon::DoubleClick << TrayKind::Classic << WM_LBUTTONDBLCLK;
    QTest::newRow("D-Bus double click") << QSystemTrayIcon::DoubleClick << TrayKind::DBus << WM_LBUTTONDBLCLK;
    QTest::newRow("classic menu") << QSystemTrayIcon::Context << TrayKind::Classic << WM_RBUTTONUP;
    QTest::newRow("D-Bus menu") << QSystemTrayIcon::Context << TrayKind::DBus << WM_RBUTTONUP;
    QTest::newRow("middle") << QSystemTrayIcon::MiddleClick << TrayKind::DBus << WM_MBUTTONDOWN;
    // A reason without a matching mouse message gives 0.
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << TrayKind::DBus << 0;
}

void tst_NotifyShell::activationToMouseMessage()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(NotifyIcon::TrayKind, kind);
    QFETCH(int, message);
    QCOMPARE(NotifyIcon::mouseMessageFor(reason, kind), message);
}

// The field holds 63 bytes of text; the ellipsis takes three of them.
void tst_NotifyShell::longTipShortenedAtAWord_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shown");

    const QString title = QStringLiteral("QX Vantle 2.0\n");
    const QString dots(QChar(0x2026));
    QTest::newRow("fits") << title + "Last synced 10:42" << title + "Last synced 10:42";
    // The title with its line break is 14 bytes and the rest 49, which makes exactly 63, so
    // nothing is cut.
    const QString full = title + "Not synced: The calendar Work is gone from a host";
    QTest::newRow("exactly full") << full << full;
    // At 64 bytes the ellipsis is needed and 60 bytes stay for text. They end after the "h" of
    // "host", so the cut goes back to the blank before it.
    QTest::newRow("one byte over") << full + "!" << title + "Not synced: The calendar Work is gone from a" + dots;
    QTest::newRow("cut after a word, its colon dropped")
        << title + "Not synced: No connection to 127.0.0.1: Connection refused"
        << title + "Not synced: No connection to 127.0.0.1" + dots;
    // 14 and 46 bytes fill the 60 exactly and a blank follows, so the last word is whole and
    // stays.
    QTest::newRow("blank at the cut") << title + QString(46, u'x') + " and more" << title + QString(46, u'x') + dots;
    // The only break within the first 60 bytes is the one after the title, and it is dropped with
    // the long word.
    QTest::newRow("only the title left") << title + QString(60, u'x') << "QX Vantle 2.0" + dots;
    // With no break to go back to, the word itself is cut at 60 bytes.
    QTest::newRow("one long word, cut within") << QString(80, u'x') << QString(60, u'x') + dots;
    // One character of four bytes in UTF-8: 20 of them make 80 bytes, and 15 fill the 60 that
    // remain.
    const QString smile = QString::fromUcs4(U"\U0001F600", 1);
    // Two bytes each in UTF-8, and four for a pair of surrogates: never half a character.
    QTest::newRow("accented word") << QString(40, QChar(0xe9)) << QString(30, QChar(0xe9)) + dots;
    QTest::newRow("characters beyond the first plane") << QString(20, u'x').replace(u'x', smile)
                                                       << QString(15, u'x').replace(u'x', smile) + dots;
}

void tst_NotifyShell::longTipShortenedAtAWord()
{
    QFETCH(QString, tip);
    QFETCH(QString, shown);

    QCOMPARE(NotifyIcon::fitTip(tip), shown);
    // The limit counts UTF-8 bytes, not characters, and includes the ellipsis.
    QVERIFY(shown.toUtf8().size() <= 63);
    // What the record carries reads back as the shortened text.
    QCOMPARE(NotifyIcon::tipText(NotifyIcon::tipField(tip)), shown);
}

VANTLE_TEST_MAIN(tst_NotifyShell)
#include "tst_notifyshell.moc"
