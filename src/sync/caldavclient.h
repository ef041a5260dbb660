#pragma once

#include "caldavcalendar.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Why a request gave no answer that the caller can use.
struct CalDavError
{
    enum Kind {
        None,
        Insecure,           // plain http:// to a host other than this one
        Network,            // no connection, the server went away
        Timeout,            // no answer in time
        Tls,                // the certificate could not be verified: never passed over
        Authentication,     // wrong user name or password
        PreconditionFailed, // 412: the event changed on the server meanwhile
        NotFound,
        Http,               // any other refusal, with its status
        Protocol,           // an answer that is not what CalDAV promises
    };
    Kind kind = None;
    QString message; // for the sync status, in the user's words
    int httpStatus = 0;

    bool failed() const { return kind != None; }
};

// One event resource: its path on the server (decoded), ETag and iCalendar text.
struct CalDavResource
{
    QString path;
    QByteArray etag;
    QByteArray data;
};

// What changed in a calendar since a sync token, or all of it.
struct CalDavListing
{
    CalDavError error;
    // True: `changed` lists every event of the calendar, and any other is gone. False: only what
    // changed since the token given, and `removed` what went.
    bool complete = true;
    QString syncToken; // empty where the server keeps none
    QList<CalDavResource> changed; // path and ETag, no data
    QStringList removed;
    // Listed, but not readable this time (no ETag given): neither changed nor gone.
    QStringList unknown;
    // Responses whose href leads out of the calendar: what they stand for is not known, so an
    // event missing from a complete listing may be among them.
    int outside = 0;
};

// A CalDAV client (RFC 4791) over QNetworkAccessManager; every call is asynchronous and answers
// through its callback, once, on the thread of the client.
//
// Certificates are verified against the system's trust store, plus any CA given; TLS errors are
// never passed over. Plain http:// is refused except to this machine (localhost, 127.0.0.1, ::1).
// User and password go with every request (Basic), so a wrong pair is told as such at once, and
// only to the origin (scheme, host, port) of the address given: a redirect to another origin is
// refused with a message that names it.
class CalDavClient : public QObject
{
    Q_OBJECT

public:
    explicit CalDavClient(QObject *parent = nullptr);
    ~CalDavClient() override;

    void setCredentials(const QString &user, const QString &password);
    // How long one request may wait for the server before it fails; 30 s by default.
    void setTimeout(std::chrono::milliseconds timeout);
    // CAs trusted beside the system's (a company's own, or a test's). The system's are those of
    // its standard folders and of the bundle SSL_CERT_FILE names.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    // The largest answer taken, 64 MB by default: far above any real calendar's, and a bound on
    // the memory a server can make the program take. A larger one fails, nothing changed.
    void setMaxAnswerSize(qint64 bytes);
    // Off: listings always use PROPFIND and ETags, as for a server without sync tokens.
    void setUseSyncCollection(bool use);

    using DiscoveryDone = std::function<void(const CalDavError &, const QList<CalDavCalendar> &)>;
    using ListingDone = std::function<void(const CalDavListing &)>;
    using FetchDone = std::function<void(const CalDavError &, const QList<CalDavResource> &)>;
    using WriteDone = std::function<void(const CalDavError &, const QByteArray &etag)>;

    // The user's calendars that hold events. An address that is a calendar gives itself; any other
    // is asked for the user's principal and calendar home, from .well-known/caldav when it knows
    // neither.
    void discover(const QUrl &url, DiscoveryDone done);
    // With a sync token where the server has them (sync-collection); an empty or stale token
    // gives the complete list.
    void listEvents(const QUrl &calendar, const QString &syncToken, ListingDone done);
    // The events at these paths (calendar-multiget); a path that is gone is left out.
    void fetchEvents(const QUrl &calendar, const QStringList &paths, FetchDone done);
    // Creates the event where etag is empty (If-None-Match: *), else replaces it only while it
    // still has that ETag (If-Match). Gives the new ETag, empty where the server sends none.
    void putEvent(const QUrl &calendar, const QString &path, const QByteArray &data, const QByteArray &etag,
                  WriteDone done);
    // Deletes only while the event still has that ETag.
    void deleteEvent(const QUrl &calendar, const QString &path, const QByteArray &etag, WriteDone done);

private:
    struct Answer;
    using AnswerDone = std::function<void(const Answer &)>;
    void send(const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
              const QByteArray &body, AnswerDone done, int redirectsLeft = 5);
    void propfind(const QUrl &url, int depth, const QByteArray &body, AnswerDone done);
    void discoverAt(const QUrl &url, bool triedWellKnown, DiscoveryDone done);
    void listCalendars(const QUrl &home, DiscoveryDone done);
    void listByEtags(const QUrl &calendar, ListingDone done);
    void syncCollection(const QUrl &calendar, const QString &syncToken, ListingDone done,
                        std::optional<CalDavListing> sofar = std::nullopt, int rounds = 0);

    QNetworkAccessManager *m_network;
    QByteArray m_authorization;
    std::chrono::milliseconds m_timeout{30000};
    QList<QSslCertificate> m_extraCas;
    bool m_useSyncCollection = true;
    qint64 m_maxAnswerSize = 64 * 1024 * 1024;
};
