#include "syncaddress.h"
#include "testsupport.h"

// Which addresses may carry the password: the program decides before it loads the network
// library, so loopback is told apart without it.
class tst_SyncAddress : public QObject
{
    Q_OBJECT

private slots:
    void refusal_data();
    void refusal();
};

void tst_SyncAddress::refusal_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refused"); // a part of the refusal; empty where it may be used

    QTest::newRow("https anywhere") << "https://dav.example.org/cal/" << "";
    QTest::newRow("http to localhost") << "http://LocalHost:5232/" << "";
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:5232/" << "";
    QTest::newRow("http to 127.4.5.6") << "http://127.4.5.6/" << "";
    QTest::newRow("http to ::1") << "http://[::1]:5232/" << "";
    QTest::newRow("http to ::1 written long") << "http://[0:0:0:0:0:0:0:1]/" << "";
    QTest::newRow("http to IPv4 loopback in IPv6") << "http://[::ffff:127.0.0.1]/" << "";
    QTest::newRow("http to another host") << "http://dav.example.org/" << "unencrypted";
    QTest::newRow("http to a host named like loopback") << "http://127.0.0.1.example.org/" << "unencrypted";
    QTest::newRow("http to localhost's subdomain") << "http://localhost.example.org/" << "unencrypted";
    QTest::newRow("http to 128.0.0.1") << "http://128.0.0.1/" << "unencrypted";
    QTest::newRow("http to ::2") << "http://[::2]/" << "unencrypted";
    QTest::newRow("http to IPv4 in IPv6 elsewhere") << "http://[::ffff:10.0.0.1]/" << "unencrypted";
    QTest::newRow("not http") << "ftp://127.0.0.1/" << "not an http:// or https://";
    QTest::newRow("no host") << "https:///cal/" << "not a server address";
    QTest::newRow("a password in the address") << "https://ann:secret@dav.example.org/" << "give no user name or password";
    QTest::newRow("a password in a local address") << "http://ann:secret@127.0.0.1:5232/" << "(--user)";
    QTest::newRow("a user name in the address") << "https://ann@dav.example.org/" << "give no user name or password";
}

void tst_SyncAddress::refusal()
{
    QFETCH(QString, address);
    QFETCH(QString, refused);
    const QString refusal = SyncAddress::refusalOf(QUrl(address));
    if (refused.isEmpty())
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    else
        QVERIFY2(refusal.contains(refused), qPrintable(refusal));
    QVERIFY2(!refusal.contains(QLatin1String("secret")), qPrintable(refusal)); // told nowhere
}

VANTLE_TEST_MAIN(tst_SyncAddress)
#include "tst_syncaddress.moc"
