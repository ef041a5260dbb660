/*
 * Checks the CalDAV client against a running Radicale and, for answers that are hard to get from a
 * real server on demand, against a socket server that sends fixed bytes. The client answers
 * through callbacks: a test stores the result in a local or shared object and spins the event loop
 * until it is there or time runs out. One plain http server is started for the whole run and
 * shared, so what one test leaves on it the next one finds. Tests that need TLS start a server of
 * their own.
 */
#include "caldavclient.h"
#include "radicaleserver.h"
#include "testsupport.h"

#include <QTcpServer>

// QTest keeps the values of a data row by their metatype, so the enum needs one to be a column in
// failures_data() and to be fetched in failures(). The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CalDavError::Kind)

namespace {

// Only the UID and the summary vary; the start is the same each time. Another summary under the
// same UID therefore serves as a changed version of the same event.
QByteArray eventText(const QString &uid, const QString &summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "DTSTAMP:20260101T000000Z\r\nDTSTART:20260310T093000\r\nSUMMARY:%2\r\n"
                          "END:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, summary)
        .toUtf8();
}

// A server that takes connections and answers the requests with fixed bytes in turn, the last
// again and again, or never.
class FixedAnswerServer : public QTcpServer
{
public:
    explicit FixedAnswerServer(const QByteArray &answer)
        : FixedAnswerServer(QList<QByteArray>{answer})
    {
    }
    // Takes the answers in order and starts to listen at once on a port the system picks; read it
    // with serverPort(). An empty answer means that nothing is written and the connection stays
    // open, which the client sees as silence.
    explicit FixedAnswerServer(const QList<QByteArray> &answers)
        : m_answers(answers)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Each readyRead counts as one request, whatever it says, so this suits short
                // requests that arrive in one piece.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // The counter runs over all connections together. With two answers the indexes
                    // are 0, 1, 1, 1 and so on.
                    const QByteArray answer = m_answers.value(std::min(m_next++, m_answers.size() - 1));
                    if (!answer.isEmpty())
                        socket->write(answer);
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }

private:
    QList<QByteArray> m_answers;
    qsizetype m_next = 0;
};

// A whole HTTP answer, headers included, with the length counted from the body so that the client
// knows where it ends.
QByteArray multiStatus(const QByteArray &responses, const QByteArray &token)
{
    const QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses
                            + "<d:sync-token>" + token + "</d:sync-token></d:multistatus>";
    return "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One entry of such a listing. The ETag is passed with its quotes, as in "\"1\"", since they
// belong to its value.
QByteArray member(const QByteArray &href, const QByteArray &etag)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag
           + "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here that matters: discovery()
// expects exactly the calendars made in initTestCase(), while listings() adds listed1 and listed2
// to the same user. Moved ahead of discovery(), it would break the expected names. A slot ending
// in _data fills the rows for the slot of the same name.
class tst_CalDavClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void discovery_data();
    void discovery();
    void failures_data();
    void failures();
    void httpsWithTheCaGiven();
    void httpsWithTheCaInSslCertFile();
    void conditionalWrites();
    void listings_data();
    void listings();
    void listingInParts();

private:
    CalDavClient *newClient();
    RadicaleServer m_server;
};

void tst_CalDavClient::initTestCase()
{
    // A skip here skips the whole test class, not just this slot.
    if (!RadicaleServer::isInstalled())
        QSKIP("radicale is not installed (scripts/setup --test installs it)");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    // The user's collection comes into being at the first authenticated request.
    m_server.request("PROPFIND", m_server.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    QVERIFY(m_server.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")));
    QVERIFY(m_server.makeCalendar(QStringLiteral("home"), QStringLiteral("Home & garden")));
    // Holds tasks, not events, so discovery() must not find it.
    QVERIFY(m_server.makeCalendar(QStringLiteral("tasks"), QStringLiteral("Tasks"), QStringLiteral("VTODO")));
}

void tst_CalDavClient::cleanupTestCase()
{
    m_server.stop();
}

// Each client belongs to the test object and so lives until the end of the run. It carries the
// right credentials and no extra CA; a test that needs something else changes it afterwards.
CalDavClient *tst_CalDavClient::newClient()
{
    auto *client = new CalDavClient(this);
    client->setCredentials(RadicaleServer::User, RadicaleServer::Password);
    client->setTimeout(std::chrono::seconds(20));
    return client;
}

void tst_CalDavClient::discovery_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected"); // display names, in the server's order sorted

    // In sorted order, as discovery() sorts what it finds before comparing. The tasks calendar is
    // missing on purpose: a client that listed it would fail in these rows.
    const QStringList both{QStringLiteral("Home & garden"), QStringLiteral("Work")};
    QTest::newRow("server root: principal, then home set") << "/" << both;
    QTest::newRow("well-known address") << "/.well-known/caldav" << both;
    QTest::newRow("principal") << "/alice/" << both;
    // Here the address is itself a calendar, so it alone is expected and not its neighbour.
    QTest::newRow("an address that is a calendar") << "/alice/work/" << QStringList{QStringLiteral("Work")};
    QTest::newRow("unknown path: well-known tried") << "/nothing/here/" << both;
}

void tst_CalDavClient::discovery()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);

    CalDavClient *client = newClient();
    bool answered = false;
    CalDavError error;
    QList<CalDavCalendar> calendars;
    client->discover(m_server.url(path), [&](const CalDavError &e, const QList<CalDavCalendar> &c) {
        error = e;
        calendars = c;
        answered = true;
    });
    // Spins the event loop until the callback has run; without that no network reply would be
    // delivered.
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    QVERIFY2(!error.failed(), qPrintable(error.message));

    QStringList names;
    for (const CalDavCalendar &calendar : calendars) {
        names.append(calendar.displayName);
        // The addresses must come back absolute, with the host filled in, whether or not the
        // server names it in its answer.
        QCOMPARE(calendar.url.host(), QStringLiteral("127.0.0.1"));
        if (calendar.displayName == QStringLiteral("Work"))
            QCOMPARE(calendar.url.path(), QStringLiteral("/alice/work/"));
    }
    names.sort();
    QCOMPARE(names, expected);
}

// One row for each way to fail, with the error kind it must lead to. An address that is a plain
// word is replaced in failures() by that of a server made for the purpose.
void tst_CalDavClient::failures_data()
{
    QTest::addColumn<QString>("address"); // "radicale", "closed", "silent", "garbage", "redirect", "tls" or a URL
    QTest::addColumn<QString>("password");
    QTest::addColumn<CalDavError::Kind>("expected");

    QTest::newRow("wrong password") << "radicale" << "wrong" << CalDavError::Authentication;
    // The .example domain is reserved, so no real host is behind the name. The kind must be
    // Insecure and not Network: the address itself is the reason, not a connection that failed.
    QTest::newRow("plain http to another host") << "http://calendar.example/" << RadicaleServer::Password
                                                << CalDavError::Insecure;
    QTest::newRow("not http") << "ftp://127.0.0.1/" << RadicaleServer::Password << CalDavError::Insecure;
    QTest::newRow("nothing listening") << "closed" << RadicaleServer::Password << CalDavError::Network;
    QTest::newRow("no answer") << "silent" << RadicaleServer::Password << CalDavError::Timeout;
    QTest::newRow("an answer that is not CalDAV") << "garbage" << RadicaleServer::Password << CalDavError::Protocol;
    // The first address is local and accepted; only the one it redirects to is not. The check
    // therefore has to be made again for a redirect's target.
    QTest::newRow("redirect to plain http elsewhere") << "redirect" << RadicaleServer::Password << CalDavError::Insecure;
    QTest::newRow("TLS without the CA") << "tls" << RadicaleServer::Password << CalDavError::Tls;
}

void tst_CalDavClient::failures()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(CalDavError::Kind, expected);

    // The status is the one a CalDAV answer has and the 13 bytes match the body, so only the
    // content can give it away.
    const QByteArray garbage = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                               "Content-Length: 13\r\n\r\n<html></html>";
    // Made for every row, though a row uses one of them at most. They stand at function level,
    // like tlsServer, because they have to live until the client has answered.
    FixedAnswerServer silent{QByteArray()}, nonsense(garbage),
        redirect("HTTP/1.1 301 Moved Permanently\r\nLocation: http://calendar.example/dav/\r\nContent-Length: 0\r\n\r\n");
    RadicaleServer tlsServer;
    // Right as it stands for the rows that give a URL; the words are replaced below.
    QUrl url(address);
    if (address == QLatin1String("radicale")) {
        url = m_server.url(QStringLiteral("/alice/work/"));
    } else if (address == QLatin1String("closed")) {
        // Borrows a free port and gives it up at the end of this block, before the client
        // connects, so that nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    } else if (address == QLatin1String("silent")) {
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    } else if (address == QLatin1String("garbage")) {
        // By name, where the other rows use the number. Protocol as the expected kind also shows
        // that plain http to localhost is let through, or the row would end as Insecure.
        url = QUrl(QStringLiteral("http://localhost:%1/").arg(nonsense.serverPort()));
    } else if (address == QLatin1String("redirect")) {
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(redirect.serverPort()));
    } else if (address == QLatin1String("tls")) {
        // The client is given no CA for this server, so the handshake has to fail.
        QVERIFY2(tlsServer.start(true), qPrintable(tlsServer.output()));
        url = tlsServer.url();
    }

    CalDavClient *client = newClient();
    // Replaces the credentials from newClient(), for the row with the wrong password.
    client->setCredentials(RadicaleServer::User, password);
    // Keeps this row from waiting out the 20 seconds set in newClient().
    if (address == QLatin1String("silent"))
        client->setTimeout(std::chrono::milliseconds(300));
    bool answered = false;
    CalDavError error;
    client->discover(url, [&](const CalDavError &e, const QList<CalDavCalendar> &) {
        error = e;
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    QCOMPARE(error.kind, expected);
    QVERIFY(!error.message.isEmpty());
    // In the first row the password is the word "wrong", so the message for a failed login cannot
    // contain that word either.
    QVERIFY2(!error.message.contains(password), "the password is never told");
}

void tst_CalDavClient::httpsWithTheCaGiven()
{
    RadicaleServer tlsServer;
    QVERIFY2(tlsServer.start(true), qPrintable(tlsServer.output()));
    // As in initTestCase(), the first authenticated request brings the user's collection into
    // being, which makeCalendar() needs. It goes over https here, with the CA added by request()
    // itself.
    tlsServer.request("PROPFIND", tlsServer.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    QVERIFY(tlsServer.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")));

    CalDavClient *client = newClient();
    // The only difference from the "tls" row in failures(), where the same kind of server is
    // refused.
    client->setExtraCaCertificates(tlsServer.testCa());
    bool answered = false;
    CalDavError error;
    QList<CalDavCalendar> calendars;
    client->discover(tlsServer.url(), [&](const CalDavError &e, const QList<CalDavCalendar> &c) {
        error = e;
        calendars = c;
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    QVERIFY2(!error.failed(), qPrintable(error.message));
    QCOMPARE(calendars.size(), 1);
    // The calendar's address must keep the scheme it was found under; with http the later requests
    // would go to the TLS port in plain text.
    QCOMPARE(calendars[0].url.scheme(), QStringLiteral("https"));
}

// The end-to-end tests give the program their CA as a running desktop would have it: in the
// system's trust store, here the bundle SSL_CERT_FILE names, which OpenSSL's default verify
// paths read. A client without extra CAs trusts it then, and only then. The environment must
// be there before the first TLS connection, so the check runs in a copy of this test started
// with it (VANTLE_TEST_HTTPS_URL set).
void tst_CalDavClient::httpsWithTheCaInSslCertFile()
{
    const QString childUrl = qEnvironmentVariable("VANTLE_TEST_HTTPS_URL");
    // In the copy: one discovery with a client that has no extra CA. Its outcome becomes the exit
    // code of the process, which runCopy() reads. Returning here also keeps the copy from starting
    // copies of its own.
    if (!childUrl.isEmpty()) {
        bool answered = false;
        CalDavError error;
        newClient()->discover(QUrl(childUrl), [&](const CalDavError &e, const QList<CalDavCalendar> &) {
            error = e;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QVERIFY2(!error.failed(), qPrintable(error.message));
        return;
    }

    RadicaleServer tlsServer;
    QVERIFY2(tlsServer.start(true), qPrintable(tlsServer.output()));
    tlsServer.request("PROPFIND", tlsServer.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    QVERIFY(tlsServer.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")));
    QTemporaryDir dir;
    QFile bundle(dir.filePath(QStringLiteral("bundle.pem")));
    QVERIFY(bundle.open(QIODevice::WriteOnly));
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    // Keeps the system's CAs in the bundle where that file exists; elsewhere the test CA stands
    // alone, which is enough for this test.
    if (system.open(QIODevice::ReadOnly))
        bundle.write(system.readAll());
    bundle.write(tlsServer.testCa().value(0).toPem());
    // Closed before the copies start, so that the whole bundle is on disk when they read it. The
    // folder lives until the end of the test.
    bundle.close();

    // Runs this one test function in a new process, with or without the bundle, and gives back
    // whether it passed and what it printed. Waiting blocks this process, but the server is a
    // process of its own and goes on answering.
    const auto runCopy = [&](bool withBundle) {
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTLE_TEST_HTTPS_URL"), tlsServer.url().toString());
        // Taken out first, as the variable may already be set where the tests are run and would
        // then reach the copy that has to do without it.
        environment.remove(QStringLiteral("SSL_CERT_FILE"));
        if (withBundle)
            environment.insert(QStringLiteral("SSL_CERT_FILE"), bundle.fileName());
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("httpsWithTheCaInSslCertFile")});
        const bool ended = copy.waitForFinished(60000);
        return std::pair(ended && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                         QString::fromLocal8Bit(copy.readAll()));
    };
    const auto [trusted, output] = runCopy(true);
    QVERIFY2(trusted, qPrintable(output));
    // The counter-check: without it, the first copy would also pass with a client that does not
    // verify certificates.
    const auto [withoutTrusted, withoutOutput] = runCopy(false);
    QVERIFY2(!withoutTrusted, "without the bundle the CA is not trusted");
    // A copy can fail for other reasons, such as a server that does not start. The word in its
    // output shows that it was the certificate.
    QVERIFY2(withoutOutput.contains(QLatin1String("certificate"), Qt::CaseInsensitive), qPrintable(withoutOutput));
}

// Follows one event through its life: created, created again in vain, changed by another client,
// written and deleted in vain with the old ETag, fetched, written and deleted with the current
// one. Each step needs the ETag or the state the one before it left.
void tst_CalDavClient::conditionalWrites()
{
    CalDavClient *client = newClient();
    const QUrl calendar = m_server.calendarUrl(QStringLiteral("home"));
    // With a space, so that the test also covers the encoding of the path on its way out and its
    // decoding on the way back.
    const QString path = QStringLiteral("/alice/home/write test.ics");

    struct Write
    {
        bool answered = false;
        CalDavError error;
        QByteArray etag;
    };
    // An empty ETag means create only; with one, the write replaces just that version. The result
    // is shared with the callback, so it still exists if the answer comes after the caller has let
    // go of it.
    auto put = [&](const QByteArray &data, const QByteArray &etag) {
        auto result = std::make_shared<Write>();
        client->putEvent(calendar, path, data, etag, [result](const CalDavError &e, const QByteArray &t) {
            *result = {true, e, t};
        });
        return result;
    };
    auto remove = [&](const QByteArray &etag) {
        auto result = std::make_shared<Write>();
        client->deleteEvent(calendar, path, etag, [result](const CalDavError &e, const QByteArray &t) {
            *result = {true, e, t};
        });
        return result;
    };

    auto created = put(eventText(QStringLiteral("w1"), QStringLiteral("First")), {});
    QTRY_VERIFY_WITH_TIMEOUT(created->answered, 20000);
    QVERIFY2(!created->error.failed(), qPrintable(created->error.message));
    // The stale write and the stale delete below use this ETag. Were it empty, the write would be
    // an attempt to create and would fail for a different reason.
    QVERIFY(!created->etag.isEmpty());

    // Created only where nothing is.
    auto again = put(eventText(QStringLiteral("w1"), QStringLiteral("Again")), {});
    QTRY_VERIFY_WITH_TIMEOUT(again->answered, 20000);
    QCOMPARE(again->error.kind, CalDavError::PreconditionFailed);

    // A phone changes it meanwhile: the old ETag no longer writes or deletes.
    const RadicaleServer::Answer phone = m_server.request("PUT", m_server.url(path), eventText(QStringLiteral("w1"), QStringLiteral("Phone")),
                                                          {{"Content-Type", "text/calendar"}});
    QCOMPARE(phone.status / 100, 2);
    auto stale = put(eventText(QStringLiteral("w1"), QStringLiteral("Mine")), created->etag);
    QTRY_VERIFY_WITH_TIMEOUT(stale->answered, 20000);
    QCOMPARE(stale->error.kind, CalDavError::PreconditionFailed);
    auto staleDelete = remove(created->etag);
    QTRY_VERIFY_WITH_TIMEOUT(staleDelete->answered, 20000);
    QCOMPARE(staleDelete->error.kind, CalDavError::PreconditionFailed);

    bool fetched = false;
    QList<CalDavResource> resources;
    // The second path does not exist. It must simply be left out of the result, as the count of 1
    // shows, without costing the resource that does exist.
    client->fetchEvents(calendar, {path, QStringLiteral("/alice/home/gone.ics")},
                        [&](const CalDavError &, const QList<CalDavResource> &r) {
                            resources = r;
                            fetched = true;
                        });
    QTRY_VERIFY_WITH_TIMEOUT(fetched, 20000);
    QCOMPARE(resources.size(), 1);
    // Decoded, with the space, just as it was passed in, so a caller can compare it with the path
    // it asked for.
    QCOMPARE(resources[0].path, path);
    QVERIFY(resources[0].data.contains("SUMMARY:Phone"));

    auto updated = put(eventText(QStringLiteral("w1"), QStringLiteral("Mine")), resources[0].etag);
    QTRY_VERIFY_WITH_TIMEOUT(updated->answered, 20000);
    QVERIFY2(!updated->error.failed(), qPrintable(updated->error.message));
    // The write has changed the ETag again, so the fetched one would no longer do for the delete.
    auto deleted = remove(updated->etag);
    QTRY_VERIFY_WITH_TIMEOUT(deleted->answered, 20000);
    QVERIFY2(!deleted->error.failed(), qPrintable(deleted->error.message));
    // Asked over request() and not through the client, so the client's own word is not what proves
    // the delete.
    QCOMPARE(m_server.request("GET", m_server.url(path)).status, 404);
}

// The same steps in both ways of listing: by a sync token, where the server tells what changed
// since, and by the ETags of everything there is.
void tst_CalDavClient::listings_data()
{
    QTest::addColumn<bool>("syncCollection");
    QTest::newRow("sync token") << true;
    QTest::newRow("ETag list") << false;
}

void tst_CalDavClient::listings()
{
    QFETCH(bool, syncCollection);

    // A calendar for each row, because the steps below leave theirs changed and the second row has
    // to start from an empty one.
    const QString name = syncCollection ? QStringLiteral("listed1") : QStringLiteral("listed2");
    QVERIFY(m_server.makeCalendar(name, name));
    const QUrl calendar = m_server.calendarUrl(name);
    const QString folder = calendar.path();
    QCOMPARE(m_server.put(QStringLiteral("a.ics"), eventText(QStringLiteral("a"), QStringLiteral("A")), name).status / 100, 2);
    QCOMPARE(m_server.put(QStringLiteral("b c.ics"), eventText(QStringLiteral("b"), QStringLiteral("B")), name).status / 100, 2);

    CalDavClient *client = newClient();
    client->setUseSyncCollection(syncCollection);
    // The optional stays empty until the callback has run, so it doubles as the flag to wait for.
    auto list = [&](const QString &token) {
        auto result = std::make_shared<std::optional<CalDavListing>>();
        client->listEvents(calendar, token, [result](const CalDavListing &listing) { *result = listing; });
        return result;
    };
    auto paths = [](const QList<CalDavResource> &resources) {
        QStringList result;
        for (const CalDavResource &resource : resources)
            result.append(resource.path);
        result.sort();
        return result;
    };

    // No token yet, so in both ways everything is new and the listing has to be complete.
    auto first = list({});
    QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), 20000);
    QVERIFY2(!(*first)->error.failed(), qPrintable((*first)->error.message));
    QVERIFY((*first)->complete);
    QCOMPARE(paths((*first)->changed), (QStringList{folder + "a.ics", folder + "b c.ics"}));
    // Only the sync way gives a token. In the other the next call passes an empty one again and so
    // asks for the full list.
    QCOMPARE((*first)->syncToken.isEmpty(), !syncCollection);

    // One changed, one gone, one new.
    QCOMPARE(m_server.put(QStringLiteral("a.ics"), eventText(QStringLiteral("a"), QStringLiteral("A2")), name).status / 100, 2);
    QCOMPARE(m_server.request("DELETE", m_server.url(folder + "b c.ics")).status / 100, 2);
    QCOMPARE(m_server.put(QStringLiteral("d.ics"), eventText(QStringLiteral("d"), QStringLiteral("D")), name).status / 100, 2);

    auto second = list((*first)->syncToken);
    QTRY_VERIFY_WITH_TIMEOUT(second->has_value(), 20000);
    QVERIFY2(!(*second)->error.failed(), qPrintable((*second)->error.message));
    // The same two paths for different reasons: with a token they are what changed, a.ics and the
    // new d.ics; without one they are all that is left after the delete.
    QCOMPARE(paths((*second)->changed), (QStringList{folder + "a.ics", folder + "d.ics"}));
    QVERIFY((*first)->changed[0].etag != (*second)->changed[0].etag);
    // A listing of changes has to name what is gone, since a path that is merely missing may just
    // be unchanged. In a full list the missing path is itself the sign, so removed is not checked
    // there.
    if (syncCollection) {
        QVERIFY(!(*second)->complete);
        QCOMPARE((*second)->removed, QStringList{folder + "b c.ics"});
    } else {
        QVERIFY((*second)->complete);
    }

    // A token the server does not know gives everything.
    auto stale = list(QStringLiteral("http://radicale.org/ns/sync/unknown"));
    QTRY_VERIFY_WITH_TIMEOUT(stale->has_value(), 20000);
    QVERIFY2(!(*stale)->error.failed(), qPrintable((*stale)->error.message));
    QVERIFY((*stale)->complete);
    QCOMPARE(paths((*stale)->changed), (QStringList{folder + "a.ics", folder + "d.ics"}));
}

void tst_CalDavClient::listingInParts()
{
    // A server that answers a long listing in parts marks the collection 507 and gives the token
    // to go on from; a listing that stopped there would never see the rest.
    const QByteArray truncated = "<d:response><d:href>/cal/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>";
    // The server ignores what is asked, so the first request gets the first part and the second
    // the rest. The last part has no 507 entry, which is what ends the listing.
    FixedAnswerServer server(QList<QByteArray>{
        multiStatus(member("/cal/a.ics", "\"1\"") + member("/cal/b.ics", "\"1\"") + truncated, "t1"),
        multiStatus(member("/cal/b.ics", "\"2\"") + member("/cal/c.ics", "\"1\""), "t2")});

    CalDavClient *client = newClient();
    std::optional<CalDavListing> listing;
    client->listEvents(QUrl(QStringLiteral("http://127.0.0.1:%1/cal/").arg(server.serverPort())), {},
                       [&](const CalDavListing &l) { listing = l; });
    QTRY_VERIFY_WITH_TIMEOUT(listing.has_value(), 20000);
    QVERIFY2(!listing->error.failed(), qPrintable(listing->error.message));
    // Both parts together make up the full list, as no token was passed to begin with.
    QVERIFY(listing->complete);
    // The token of the last part. With t1 kept instead, the next sync would get the second part
    // all over again.
    QCOMPARE(listing->syncToken, QStringLiteral("t2"));
    QStringList found;
    for (const CalDavResource &resource : listing->changed)
        found.append(resource.path + ' ' + resource.etag);
    found.sort();
    // b.ics is in both parts, first with ETag "1" and then with "2". It must appear once, with the
    // later value; a.ics comes from the first part alone and c.ics from the second.
    QCOMPARE(found, (QStringList{"/cal/a.ics \"1\"", "/cal/b.ics \"2\"", "/cal/c.ics \"1\""}));
}

// Supplies main(): the locale is pinned before the application object exists and the fonts after
// it. The moc output is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
VANTLE_TEST_MAIN(tst_CalDavClient)
#include "tst_caldavclient.moc"
