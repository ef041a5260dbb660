/*
 * Runs a CalDAV server as a child process and talks to it over HTTP. start() writes the user file
 * and, for TLS, the certificates into the temporary folder, picks a port and hands over to
 * launch(), which builds the command line and waits until the port answers. Port, TLS choice and
 * folder outlive stop(), so restart() brings back the same address with the same data.
 * makeCalendar(), put() and events() go through request(), which blocks in an event loop of its
 * own until the reply ends; the server must be up before them.
 */
#pragma once

// A real CalDAV server for the sync tests: Radicale on 127.0.0.1 at a free port, its users in an
// htpasswd file and its storage in a temporary folder, optionally over https with a test CA of
// its own. Stopped by its PID, and started again on the same port and storage. Or Xandikos
// (plain http, no users: it takes any password), so that no one server's ways are taken for the
// protocol's.
//
// Also a client of its own, as a phone would write the server: plain HTTP, none of the
// program's CalDAV code.
//
// A program under test trusts the test CA when SSL_CERT_FILE names a bundle that holds it
// (testCaFile(), appended to /etc/ssl/certs/ca-certificates.crt or alone), set in its
// environment before it starts: CalDavClient reads that bundle beside the system's folders.

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

class RadicaleServer
{
public:
    // Also the first path segment of the calendar addresses (/alice/work/). It must not hold a
    // colon: the htpasswd line and Basic authentication both split at the first one.
    static inline const QString User = QStringLiteral("alice");
    static inline const QString Password = QStringLiteral("secret word");

    enum class Kind { Radicale, Xandikos };

    explicit RadicaleServer(Kind kind = Kind::Radicale) : m_kind(kind) {}
    // Runs before the members are destroyed, so the server is stopped before QTemporaryDir removes
    // the storage under it.
    ~RadicaleServer() { stop(); }

    static bool isInstalled(Kind kind = Kind::Radicale)
    {
        return !QStandardPaths::findExecutable(kind == Kind::Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos")).isEmpty();
    }

    // False at the first step that fails. The order matters: launch() names the user file, the
    // certificates and the port on the command line, so they have to exist by then.
    bool start(bool tls = false)
    {
        if (!m_dir.isValid())
            return false;
        m_tls = tls;
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        // Plain text, to match the htpasswd encryption that launch() asks Radicale for.
        users.write((User + QLatin1Char(':') + Password + QLatin1Char('\n')).toUtf8());
        users.close();
        if (tls && !makeCertificates())
            return false;
        // Only the first start picks a port. Later ones keep it, so addresses already handed out
        // stay valid.
        if (m_port == 0) {
            QTcpServer probe;
            // With no port given the system picks a free one. The probe closes at the end of this
            // block, which frees the port for the server.
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            m_port = probe.serverPort();
        }
        return launch();
    }

    // Ends the server by its PID, as a crash or a shutdown would.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // After 5 seconds without an end the process is killed, so a stop takes about 10 seconds
        // at worst.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Call after stop(), since QProcess starts nothing while its process still runs, and after a
    // start(), which alone writes the files and picks the port.
    bool restart() { return launch(); }

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        QUrl url;
        url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        url.setPath(path);
        return url;
    }
    QUrl calendarUrl(const QString &name = QStringLiteral("work")) const
    {
        // The closing slash matters to put(): "a.ics" resolved against /alice/work/ gives
        // /alice/work/a.ics, but without the slash it would give /alice/a.ics.
        return url(QStringLiteral("/%1/%2/").arg(User, name));
    }
    // Reads the file at each call; the list is empty until start(true) has made it.
    QList<QSslCertificate> testCa() const
    {
        return QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.pem")));
    }
    QString testCaFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    // Drains what has arrived since the last call, so a second call does not repeat the first.
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

    // The phone's side.
    struct Answer
    {
        // 0 when no HTTP answer came, as with a refused connection.
        int status = 0;
        QByteArray body;
        QByteArray etag;
    };
    Answer request(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                   const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(url);
        // Sent unasked, so no 401 round trip comes first.
        request.setRawHeader("Authorization", "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64());
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        if (m_tls) {
            // A copy of the default configuration, for this request alone. With the CA in the
            // default itself, the whole test process would trust it, and a test that expects a TLS
            // failure would no longer see one.
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(testCa());
            request.setSslConfiguration(tls);
        }
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                      reply->rawHeader("ETag")};
        reply->deleteLater();
        return answer;
    }
    // True only on 201 Created, so a calendar that exists already gives false. The component says
    // what the calendar may hold: VEVENT for events, VTODO for tasks.
    bool makeCalendar(const QString &name, const QString &displayName, const QString &component = QStringLiteral("VEVENT"))
    {
        // The display name is escaped because a raw ampersand, as in "Home & garden", would break
        // the XML.
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
                                "<d:displayname>" + displayName.toHtmlEscaped().toUtf8() + "</d:displayname>"
                                "<c:supported-calendar-component-set><c:comp name=\"" + component.toUtf8() + "\"/>"
                                "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
        return request("MKCALENDAR", calendarUrl(name), body).status == 201;
    }
    Answer put(const QString &name, const QByteArray &ics, const QString &calendar = QStringLiteral("work"))
    {
        // No If-Match header goes along, so an existing event is overwritten whatever its ETag.
        return request("PUT", calendarUrl(calendar).resolved(QUrl(name)), ics,
                       {{"Content-Type", "text/calendar; charset=utf-8"}});
    }
    // An event saved by Python's caldav package (Debian's python3-caldav), as a phone's own
    // CalDAV client would, the password on its standard input. The event's address, or an empty
    // one with why in output.
    QUrl saveByPhone(const QByteArray &ics, const QString &calendar, QString *output)
    {
        // The first line of standard input is the password, the rest is the event: a split limited
        // to 1 leaves the event's own line breaks alone.
        static const char script[] =
            "import sys, caldav\n"
            "url, user = sys.argv[1], sys.argv[2]\n"
            "password, ics = sys.stdin.buffer.read().split(b'\\n', 1)\n"
            "client = caldav.DAVClient(url=url, username=user, password=password.decode())\n"
            "print(caldav.Calendar(client=client, url=url).save_event(ics.decode()).url)\n";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(script), calendarUrl(calendar).toString(), User});
        python.write(Password.toUtf8() + '\n' + ics);
        // The script reads to the end of its input; without this it would wait until the 30
        // seconds are up.
        python.closeWriteChannel();
        const bool done = python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit
                          && python.exitCode() == 0;
        const QByteArray out = python.readAllStandardOutput();
        *output = QString::fromUtf8(out + python.readAllStandardError());
        return done ? QUrl(QString::fromUtf8(out.trimmed())) : QUrl();
    }

    // The iCalendar texts of every event of a calendar, read straight from the server.
    QList<QByteArray> events(const QString &calendar = QStringLiteral("work"))
    {
        const QByteArray body = "<?xml version=\"1.0\"?><c:calendar-query xmlns:d=\"DAV:\" "
                                "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop><c:calendar-data/></d:prop>"
                                "<c:filter><c:comp-filter name=\"VCALENDAR\"/></c:filter></c:calendar-query>";
        const Answer answer = request("REPORT", calendarUrl(calendar), body,
                                      {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
        QList<QByteArray> result;
        const QByteArray begin = "BEGIN:VCALENDAR", end = "END:VCALENDAR";
        // Cuts the texts out without an XML parser. With BEGIN at 100 and END at 400 the cut is
        // 313 bytes long, 13 of them the end marker, and the search goes on from 101.
        for (qsizetype at = answer.body.indexOf(begin); at >= 0; at = answer.body.indexOf(begin, at + 1)) {
            const qsizetype stop = answer.body.indexOf(end, at);
            // XML may carry the carriage return as a character reference; turned back, the lines
            // end in CRLF again. Other XML escapes stay as sent.
            result.append(answer.body.mid(at, stop + end.size() - at).replace("&#13;", "\r"));
        }
        return result;
    }

private:
    // Works in the temporary folder, so the bare file names of makeCertificates() land there.
    // False for a missing program, after 30 seconds, or on a non-zero exit code.
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }
    // Three runs, the first failure ending them: a self-signed CA, a key with a signing request
    // for the server, and the server certificate signed by the CA. The last one reads ca.pem,
    // ca.key and server.csr, so the order is fixed.
    bool makeCertificates()
    {
        const QString openssl = QStringLiteral("openssl");
        QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        extensions.close();
        // -nodes leaves the keys without a passphrase, which the server would otherwise ask for
        // when it loads its key.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        return run(openssl, QStringList{"req", "-x509"} + ec
                                + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                              "/CN=Vantle Test CA", "-addext", "basicConstraints=critical,CA:TRUE"})
               && run(openssl, QStringList{"req"} + ec
                                   + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"})
               && run(openssl, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    }
    bool launch()
    {
        // After a restart the user's folder is still there and MKCOL is refused with 405. 405 /
        // 100 is 4, so that passes, while a 5xx answer counts as a failed launch.
        if (m_kind == Kind::Xandikos) {
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start(QStringLiteral("xandikos"),
                            {QStringLiteral("-d"), m_dir.filePath(QStringLiteral("storage")), QStringLiteral("-l"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                             QStringLiteral("--autocreate")});
            // The user's folder, where Radicale makes it at the first request.
            return m_process.waitForStarted(10000) && waitUntilUp()
                   && request("MKCOL", url(QStringLiteral("/%1/").arg(User))).status / 100 != 5;
        }
        QStringList arguments{QStringLiteral("--config"), QString(),
                              QStringLiteral("--server-hosts"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                              QStringLiteral("--auth-type"), QStringLiteral("htpasswd"),
                              QStringLiteral("--auth-htpasswd-filename"), m_dir.filePath(QStringLiteral("users")),
                              QStringLiteral("--auth-htpasswd-encryption"), QStringLiteral("plain"),
                              QStringLiteral("--rights-type"), QStringLiteral("owner_only"),
                              QStringLiteral("--storage-filesystem-folder"), m_dir.filePath(QStringLiteral("storage")),
                              QStringLiteral("--web-type"), QStringLiteral("none"),
                              QStringLiteral("--logging-level"), QStringLiteral("warning")};
        if (m_tls) {
            arguments << QStringLiteral("--server-ssl") << QStringLiteral("True")
                      << QStringLiteral("--server-certificate") << m_dir.filePath(QStringLiteral("server.pem"))
                      << QStringLiteral("--server-key") << m_dir.filePath(QStringLiteral("server.key"));
        } else {
            arguments << QStringLiteral("--no-ssl");
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("radicale"), arguments);
        return m_process.waitForStarted(10000) && waitUntilUp();
    }
    // Up once it takes connections.
    bool waitUntilUp()
    {
        // A refused connection fails at once, so 200 tries last about 10 seconds through the
        // pauses alone, and at most about 30 (200 times 150 ms) if each probe uses up its time.
        for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
            QTcpSocket probe;
            // Plain TCP without a handshake, so the same probe serves for https.
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_process;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    // Set by start() and read by url(), request() and launch(), so that they agree on the scheme
    // after a restart too.
    bool m_tls = false;
};
