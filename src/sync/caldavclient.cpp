/*
 * Speaks WebDAV and CalDAV over HTTP: it finds the user's calendars, lists what one holds, fetches
 * events and writes or deletes them. Requests go through send, which follows redirects, sorts
 * failures into kinds of CalDavError and hands an Answer to a callback from the event loop. The
 * steps above it parse the multistatus body and may start a further request before the caller
 * hears anything: discovery walks from address to principal to calendar home, and a sync listing
 * continues part by part or falls back to ETags. Credentials, extra certificates, timeout and size
 * limit are members read when a request is sent, so they must be set before the call they are
 * meant for.
 */
#include "caldavclient.h"

#include "davmultistatus.h"
#include "syncaddress.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace {

// The helpers here belong to no class, so the translation context is given by hand.
QString tr(const char *text)
{
    return QCoreApplication::translate("CalDavClient", text);
}

// The status stays 0 for a failure that is not tied to one HTTP status, such as a timeout or a
// refused address.
CalDavError failure(CalDavError::Kind kind, const QString &message, int status = 0)
{
    return CalDavError{kind, message, status};
}

CalDavError protocolError(const QString &what)
{
    return failure(CalDavError::Protocol, tr("The server's answer is not CalDAV: %1").arg(what));
}

// The trust store's bundle where SSL_CERT_FILE names one, as OpenSSL's default paths do: Qt
// looks up the system's roots in the standard folders only and never reads that variable.
const QList<QSslCertificate> &trustStoreBundle()
{
    // Read once, at the first https request; a later change of the variable has no effect while
    // the process runs.
    static const QList<QSslCertificate> bundle = [] {
        const QString file = qEnvironmentVariable("SSL_CERT_FILE");
        return file.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(file);
    }();
    return bundle;
}

// The caller gets its error inside a listing, so the lists beside it mean nothing once the error
// is set.
CalDavListing listingFailure(const CalDavError &error)
{
    CalDavListing listing;
    listing.error = error;
    return listing;
}

// Tokens and paths come from the server and go into request bodies as element text; a bare "&" or
// "<" in one would make the XML malformed.
QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A path of the calendar's server from an href, which may be a path or a whole URL; empty for
// an href that leads to another host. Scheme and port are not compared: servers write them as
// they see them (":80" spelt out, http behind a proxy that speaks TLS), and the path on the
// same host names the same resource.
QString pathOf(const QUrl &base, const QString &href)
{
    const QUrl url = base.resolved(QUrl(href));
    if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return {};
    // Decoded, so that "/cal/a%20b.ics" and "/cal/a b.ics" are one path wherever paths are
    // compared. withPath takes this same form back.
    return url.path(QUrl::FullyDecoded);
}

// Whether path names a resource inside the collection.
bool isInside(const QString &path, const QString &collection)
{
    // The closing slash keeps a neighbour out: "/cal/work2/a.ics" begins with "/cal/work" but not
    // with "/cal/work/". The size test below then leaves out the collection itself.
    QString folder = collection;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder) && path.size() > folder.size();
}

// Scheme, host and port, the port spelt out: what the password is given to.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString originOf(const QUrl &url)
{
    // Used in messages, so a user name or password written into the address is taken out along
    // with path and query.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

// The reverse of pathOf: scheme, host and port come from base, the path is a decoded one.
// DecodedMode takes a "%" in it as a plain character, so a path that is still percent-encoded must
// not be passed in.
QUrl withPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// The same collection, whether written with a closing slash or not.
bool samePath(const QString &a, const QString &b)
{
    // Strips several slashes too, so "/cal//" equals "/cal", and "/" equals the empty path.
    auto bare = [](QString p) {
        while (p.endsWith(QLatin1Char('/')))
            p.chop(1);
        return p;
    };
    return bare(a) == bare(b);
}

// A calendar listed in more parts than this is taken for a server that repeats itself.
constexpr int MaxListingParts = 1000;

// Keys in the form Dav::name builds, used to look up properties and to test the children of a
// resourcetype.
const QString CalendarType = Dav::name(Dav::CalDavNs, QStringLiteral("calendar"));
const QString CollectionType = Dav::name(Dav::Ns, QStringLiteral("collection"));
const QString ResourceTypeProperty = Dav::name(Dav::Ns, QStringLiteral("resourcetype"));
const QString EtagProperty = Dav::name(Dav::Ns, QStringLiteral("getetag"));
const QString CalendarDataProperty = Dav::name(Dav::CalDavNs, QStringLiteral("calendar-data"));

} // namespace

// What send hands to its callback. The body and ETag are filled in for many failed answers too, so
// the error has to be looked at first.
struct CalDavClient::Answer
{
    CalDavError error;
    // Stays 0 when no HTTP answer came at all.
    int status = 0;
    // Hrefs in the body are resolved against this address, not against the one first asked.
    QUrl url; // where the answer came from, after redirects
    QByteArray body;
    QByteArray etag;
};

CalDavClient::CalDavClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed here, so that each target is checked like the first address and the
    // method (PROPFIND, REPORT) is kept.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The finished handler in send still reads the reply and then deletes it itself.
    m_network->setAutoDeleteReplies(false);
}

CalDavClient::~CalDavClient() = default;

void CalDavClient::setCredentials(const QString &user, const QString &password)
{
    // The header is built once and kept: user "a" with password "b" encodes "a:b" as "YTpi". After
    // this call it is not empty even for an empty user and password, so send will add it.
    m_authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// Limits the silence between two signs of progress, not the whole length of a request.
void CalDavClient::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

// Replaces the list given before. The certificates are added to the default ones, not used in
// their place.
void CalDavClient::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCas = certificates;
}

void CalDavClient::setMaxAnswerSize(qint64 bytes)
{
    m_maxAnswerSize = bytes;
}

void CalDavClient::setUseSyncCollection(bool use)
{
    m_useSyncCollection = use;
}

// Calls done once, from the event loop, after the last redirect. A redirect calls send again with
// the same done and one less in redirectsLeft. If the client is destroyed first, done is not
// called, as the handlers have the client as their context.
void CalDavClient::send(const QByteArray &method, const QUrl &url,
                        const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
                        AnswerDone done, int redirectsLeft)
{
    // Redirect targets pass here as well, since each hop is a new call of send.
    if (const QString refusal = SyncAddress::refusalOf(url); !refusal.isEmpty()) {
        Answer answer;
        answer.error = failure(CalDavError::Insecure, refusal);
        answer.url = url;
        // Answered from the event loop like every other call, never inside it.
        QTimer::singleShot(0, this, [done, answer] { done(answer); });
        return;
    }

    QNetworkRequest request(url);
    // Sent with the first request, without waiting for the server to ask with a 401.
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (url.scheme().toLower() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> cas = trustStoreBundle() + m_extraCas;
        if (!cas.isEmpty())
            tls.addCaCertificates(cas);
        // A certificate that cannot be verified ends the handshake, which is reported as a Tls
        // failure further down.
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }

    QNetworkReply *reply = m_network->sendCustomRequest(request, method, body);
    // A child of the reply, so it goes away with it and cannot fire for a reply that is gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // Aborting for a timeout and aborting for size end in the same cancelled reply; these shared
    // flags tell the finished handler which it was. They are shared pointers because the handlers
    // outlive this call.
    auto timedOut = std::make_shared<bool>(false);
    auto tlsErrors = std::make_shared<QStringList>();
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // Only read, never ignored.
    connect(reply, &QNetworkReply::sslErrors, reply, [tlsErrors](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            tlsErrors->append(error.errorString());
    });
    // Cut as soon as it is known to be too large, announced or as it comes.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, tooLarge, limit = m_maxAnswerSize](qint64 received, qint64 total) {
                // total is -1 while the server announces no length, so then only the received
                // count can pass the limit. With a limit of 1000 and an announced 5000, the first
                // progress signal already cuts the answer.
                if (!*tooLarge && (received > limit || total > limit)) {
                    *tooLarge = true;
                    // The flag has to be set before this, because abort() itself brings on
                    // finished(), which reads it.
                    reply->abort();
                }
            });
    // The timeout counts from the last sign of life, so a long answer that keeps coming is not cut.
    connect(reply, &QNetworkReply::downloadProgress, timer, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::uploadProgress, timer, qOverload<>(&QTimer::start));
    // Sets the interval that the start() calls without an argument, connected above, use again.
    timer->start(m_timeout);

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, method, headers, body, done, redirectsLeft, timedOut, tlsErrors, tooLarge, url] {
                // Not deleted at once: this runs inside the reply's own signal, and the reply is
                // read below.
                reply->deleteLater();
                Answer answer;
                answer.url = url;
                answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // An aborted reply is closed and cannot be read. The body of an HTTP error is read
                // like any other.
                if (reply->isOpen() && !*tooLarge)
                    answer.body = reply->readAll();
                answer.etag = reply->rawHeader("ETag");

                // The two cuts made here are tested before the status: a reply cut for size may
                // already carry status 200 and would otherwise pass as a success with an empty
                // body.
                if (*tooLarge) {
                    // The limit is shown in whole megabytes: 10485760 bytes read as 10, and a
                    // fraction is dropped.
                    answer.error = failure(CalDavError::Protocol,
                                           tr("The answer of %1 is too large (over %2 MB); nothing was changed")
                                               .arg(url.host())
                                               .arg(m_maxAnswerSize / (1024 * 1024)));
                } else if (*timedOut) {
                    answer.error = failure(CalDavError::Timeout, tr("The server %1 did not answer in time").arg(url.host()));
                } else if (!tlsErrors->isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
                    // A handshake can fail without any sslErrors signal; then the reply's own text
                    // is the only reason there is.
                    const QString why = tlsErrors->isEmpty() ? reply->errorString() : tlsErrors->join(QStringLiteral("; "));
                    answer.error = failure(CalDavError::Tls, tr("The secure connection to %1 failed: %2").arg(url.host(), why));
                } else if (answer.status == 0) {
                    // No status means that no HTTP answer arrived, for example because the host
                    // was not found or refused the connection.
                    answer.error = failure(CalDavError::Network, tr("No connection to %1: %2").arg(url.host(), reply->errorString()));
                } else if (answer.status >= 300 && answer.status < 400 && answer.status != 304) {
                    const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
                    // An empty Location would resolve to the same address and ask it again, so it
                    // is tested by itself.
                    if (redirectsLeft <= 0 || !target.isValid() || reply->rawHeader("Location").isEmpty()) {
                        answer.error = protocolError(tr("too many redirects"));
                    } else if (!sameOrigin(target, url)) {
                        // The password goes to the server the user named, never where another
                        // sends it (another host, another port, where anyone may listen).
                        answer.error = failure(CalDavError::Insecure,
                                               tr("%1 sends the request on to %2, which is not given the password. "
                                                  "If %2 is the calendar's server, give that address.")
                                                   .arg(originOf(url), originOf(target)));
                    } else {
                        // 303 tells the client to fetch the result elsewhere with GET, so the body
                        // is dropped; other redirects repeat the method with its body.
                        const QByteArray nextMethod = answer.status == 303 ? QByteArray("GET") : method;
                        send(nextMethod, target, headers, answer.status == 303 ? QByteArray() : body, done,
                             redirectsLeft - 1);
                        // The next send now owes the answer; going on to done here would call it
                        // twice.
                        return;
                    }
                } else if (answer.status == 401) {
                    answer.error = failure(CalDavError::Authentication,
                                           tr("The server %1 refused the user name or password").arg(url.host()), 401);
                } else if (answer.status == 412) {
                    // Comes from the If-Match and If-None-Match headers of putEvent and
                    // deleteEvent. When a new event is put, it means that something already exists
                    // at that path.
                    answer.error = failure(CalDavError::PreconditionFailed, tr("The event changed on the server meanwhile"), 412);
                } else if (answer.status == 404 || answer.status == 410) {
                    // Kept apart from other HTTP errors so that callers can tell a missing
                    // resource; discovery and syncCollection treat both kinds as a reason to try
                    // another way.
                    answer.error = failure(CalDavError::NotFound, tr("%1 is not on the server").arg(url.path()), answer.status);
                } else if (answer.status >= 400) {
                    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                    answer.error = failure(CalDavError::Http,
                                           tr("The server %1 answered %2 %3").arg(url.host()).arg(answer.status).arg(reason),
                                           answer.status);
                }
                done(answer);
            });
}

void CalDavClient::propfind(const QUrl &url, int depth, const QByteArray &body, AnswerDone done)
{
    // Depth 0 asks about the resource alone, depth 1 about its direct members as well.
    send("PROPFIND", url,
         {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
         body, std::move(done));
}

void CalDavClient::discover(const QUrl &url, DiscoveryDone done)
{
    discoverAt(url, false, std::move(done));
}

// Looks at the first response in order: the address is a calendar itself, it names a calendar
// home, or it names a principal to ask next. If none fits, the server's well-known address is
// tried once. triedWellKnown is also set when a principal is followed, so a failure there is
// final.
void CalDavClient::discoverAt(const QUrl &url, bool triedWellKnown, DiscoveryDone done)
{
    static const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
        "<d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>"
        "<c:supported-calendar-component-set/></d:prop></d:propfind>";

    propfind(url, 0, body, [this, url, triedWellKnown, done](const Answer &answer) {
        // Captures by reference, so it may only be called inside this handler. The error given is
        // what the caller sees if the well-known address has had its turn.
        auto tryWellKnown = [&](const CalDavError &error) {
            if (triedWellKnown) {
                done(error, {});
                return;
            }
            QUrl wellKnown = url;
            wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
            discoverAt(wellKnown, true, done);
        };
        const CalDavError &error = answer.error;
        if (error.failed()) {
            // Only a server that answered, but not for this address, may know better elsewhere.
            if (error.kind == CalDavError::Http || error.kind == CalDavError::NotFound)
                tryWellKnown(error);
            else
                done(error, {});
            return;
        }
        const DavMultiStatus status = DavMultiStatus::parse(answer.body);
        if (!status.ok() || status.responses().isEmpty()) {
            tryWellKnown(protocolError(status.ok() ? tr("no properties") : status.error()));
            return;
        }
        // The question was asked with depth 0, so the first response is taken as the one about the
        // address itself.
        const DavMultiStatus::Response &self = status.responses().first();
        const QUrl here = answer.url;
        if (self.property(ResourceTypeProperty).children.contains(CalendarType)) {
            done({}, {CalDavCalendar{withPath(here, pathOf(here, self.href)), self.property(Dav::name(Dav::Ns, QStringLiteral("displayname"))).text}});
            return;
        }
        const QStringList homes = self.property(Dav::name(Dav::CalDavNs, QStringLiteral("calendar-home-set"))).hrefs;
        if (!homes.isEmpty()) {
            // Only the first home is listed, even if the server names several.
            listCalendars(withPath(here, pathOf(here, homes.first())), done);
            return;
        }
        const QStringList principal = self.property(Dav::name(Dav::Ns, QStringLiteral("current-user-principal"))).hrefs;
        if (!principal.isEmpty()) {
            const QUrl principalUrl = withPath(here, pathOf(here, principal.first()));
            // A principal that names itself and has no home would otherwise be asked again without
            // end.
            if (!samePath(principalUrl.path(), here.path())) {
                discoverAt(principalUrl, true, done);
                return;
            }
        }
        tryWellKnown(failure(CalDavError::Protocol, tr("No calendar was found at %1").arg(url.toDisplayString())));
    });
}

void CalDavClient::listCalendars(const QUrl &home, DiscoveryDone done)
{
    static const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
        "<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/></d:prop></d:propfind>";
    // With depth 1 the home itself is among the responses too; it drops out below unless it is a
    // calendar.
    propfind(home, 1, body, [home, done](const Answer &answer) {
        if (answer.error.failed()) {
            done(answer.error, {});
            return;
        }
        const DavMultiStatus status = DavMultiStatus::parse(answer.body);
        if (!status.ok()) {
            done(protocolError(status.error()), {});
            return;
        }
        QList<CalDavCalendar> calendars;
        for (const DavMultiStatus::Response &response : status.responses()) {
            if (!response.property(ResourceTypeProperty).children.contains(CalendarType))
                continue;
            // A calendar that names its components must name events; one that names none holds any.
            const QStringList components = response.property(Dav::name(Dav::CalDavNs, QStringLiteral("supported-calendar-component-set"))).compNames;
            if (!components.isEmpty() && !components.contains(QStringLiteral("VEVENT"), Qt::CaseInsensitive))
                continue;
            // Empty for an href on another host; such a calendar is left out.
            const QString path = pathOf(answer.url, response.href);
            if (path.isEmpty())
                continue;
            calendars.append(CalDavCalendar{withPath(answer.url, path), response.property(Dav::name(Dav::Ns, QStringLiteral("displayname"))).text});
        }
        // An empty result is an error, so a success hands over at least one calendar.
        if (calendars.isEmpty()) {
            done(failure(CalDavError::Protocol, tr("The server holds no calendar for events at %1").arg(home.toDisplayString())), {});
            return;
        }
        done({}, calendars);
    });
}

// The token matters only to sync-collection. The ETag way ignores it and sets none in its listing.
void CalDavClient::listEvents(const QUrl &calendar, const QString &syncToken, ListingDone done)
{
    if (m_useSyncCollection)
        syncCollection(calendar, syncToken, std::move(done));
    else
        listByEtags(calendar, std::move(done));
}

// An empty token asks for everything, any other for the changes since it was given out. sofar
// carries the parts already gathered and rounds counts them; both are left out when a listing
// starts afresh.
void CalDavClient::syncCollection(const QUrl &calendar, const QString &syncToken, ListingDone done,
                                  std::optional<CalDavListing> sofar, int rounds)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>"
                            + xmlEscaped(syncToken)
                            + "</d:sync-token><d:sync-level>1</d:sync-level>"
                              "<d:prop><d:getetag/><d:resourcetype/></d:prop></d:sync-collection>";
    send("REPORT", calendar, {{"Content-Type", "application/xml; charset=utf-8"}}, body,
         [this, calendar, syncToken, done, sofar, rounds](const Answer &answer) {
             const CalDavError &error = answer.error;
             if (error.failed()) {
                 // A token the server no longer knows (403 or 409, RFC 6578 3.2) starts over; a
                 // server that knows no sync-collection at all gets the ETag list.
                 const bool refused = error.kind == CalDavError::Http || error.kind == CalDavError::NotFound;
                 // The restart does not pass sofar on: parts gathered before the refusal are
                 // dropped, and the new listing, begun with an empty token, counts as complete.
                 if (refused && !syncToken.isEmpty())
                     syncCollection(calendar, QString(), done);
                 else if (refused)
                     listByEtags(calendar, done);
                 else
                     done(listingFailure(error));
                 return;
             }
             const DavMultiStatus status = DavMultiStatus::parse(answer.body);
             // Without a new token there is nothing to continue from next time, so the answer is
             // not used.
             if (!status.ok() || status.syncToken().isEmpty()) {
                 listByEtags(calendar, done);
                 return;
             }
             CalDavListing listing;
             // Only the first part decides whether the listing is complete. Later parts are asked
             // for with a token, and judging by that would turn a full listing into a list of
             // changes.
             if (sofar) {
                 listing = *sofar;
             } else {
                 listing.complete = syncToken.isEmpty();
             }
             listing.syncToken = status.syncToken();
             bool truncated = false;
             const QString collection = answer.url.path(QUrl::FullyDecoded);
             for (const DavMultiStatus::Response &response : status.responses()) {
                 const QString path = pathOf(answer.url, response.href);
                 if (!path.isEmpty() && samePath(path, collection)) {
                     // A 507 on the collection's own path marks a cut listing; it says nothing
                     // about an event.
                     truncated = truncated || response.status == 507;
                     continue;
                 }
                 // Also true for an empty path, so hrefs on another host are counted as outside.
                 if (!isInside(path, collection)) {
                     ++listing.outside;
                     continue;
                 }
                 // A later answer of the same listing overrides an earlier one.
                 listing.removed.removeAll(path);
                 listing.unknown.removeAll(path);
                 // After these three removals the path stands in none of the lists, so it ends in
                 // one at most: an event changed in the first part and gone in the second is left
                 // only in removed.
                 listing.changed.removeIf([&path](const CalDavResource &known) { return known.path == path; });
                 if (response.status == 404 || response.status == 410) {
                     listing.removed.append(path);
                     continue;
                 }
                 if (response.property(ResourceTypeProperty).children.contains(CollectionType))
                     continue;
                 const QByteArray etag = response.property(EtagProperty).text.toUtf8();
                 // Entries in changed therefore have an ETag; their data stays empty, as a listing
                 // does not ask for it.
                 if (etag.isEmpty())
                     listing.unknown.append(path);
                 else
                     listing.changed.append({path, etag, {}});
             }
             // A server may answer a long listing in parts (507 on the collection, RFC 6578 3.6):
             // the rest follows from the token of the part.
             if (truncated && rounds < MaxListingParts) {
                 // done waits for the last part, and the merged listing travels along as sofar.
                 syncCollection(calendar, listing.syncToken, done, listing, rounds + 1);
                 return;
             }
             // The parts gathered are given up: handed over as they are, they would lack events
             // without saying so.
             if (truncated) {
                 done(listingFailure(protocolError(tr("the listing of %1 never ends").arg(calendar.toDisplayString()))));
                 return;
             }
             done(listing);
         });
}

// Lists the whole collection on every call. A deleted event shows only by its absence, as removed
// is not filled here.
void CalDavClient::listByEtags(const QUrl &calendar, ListingDone done)
{
    static const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                   "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";
    propfind(calendar, 1, body, [done](const Answer &answer) {
        if (answer.error.failed()) {
            done(listingFailure(answer.error));
            return;
        }
        const DavMultiStatus status = DavMultiStatus::parse(answer.body);
        if (!status.ok()) {
            done(listingFailure(protocolError(status.error())));
            return;
        }
        CalDavListing listing;
        // Taken after redirects, because the server's hrefs belong to the address that answered.
        const QString collection = answer.url.path(QUrl::FullyDecoded);
        for (const DavMultiStatus::Response &response : status.responses()) {
            const QString path = pathOf(answer.url, response.href);
            // Depth 1 returns the collection along with its members; it is neither an event nor
            // outside.
            if (!path.isEmpty() && samePath(path, collection))
                continue;
            if (!isInside(path, collection)) {
                ++listing.outside;
                continue;
            }
            if (response.property(ResourceTypeProperty).children.contains(CollectionType))
                continue;
            const QByteArray etag = response.property(EtagProperty).text.toUtf8();
            // An event without an ETag is still reported, so that it is not mistaken for a deleted
            // one.
            if (etag.isEmpty())
                listing.unknown.append(path);
            else
                listing.changed.append({path, etag, {}});
        }
        done(listing);
    });
}

void CalDavClient::fetchEvents(const QUrl &calendar, const QStringList &paths, FetchDone done)
{
    // With no paths there is nothing to ask the server; the empty result still comes from the
    // event loop, as with a real request.
    if (paths.isEmpty()) {
        QTimer::singleShot(0, this, [done] { done({}, {}); });
        return;
    }
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                      "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    // The decoded path is percent-encoded first and escaped for XML second: "/cal/a b&c.ics"
    // becomes "/cal/a%20b&amp;c.ics".
    for (const QString &path : paths)
        body += "<d:href>" + xmlEscaped(withPath(calendar, path).path(QUrl::FullyEncoded)) + "</d:href>";
    body += "</c:calendar-multiget>";
    send("REPORT", calendar, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, body,
         [done](const Answer &answer) {
             if (answer.error.failed()) {
                 done(answer.error, {});
                 return;
             }
             const DavMultiStatus status = DavMultiStatus::parse(answer.body);
             if (!status.ok()) {
                 done(protocolError(status.error()), {});
                 return;
             }
             QList<CalDavResource> resources;
             for (const DavMultiStatus::Response &response : status.responses()) {
                 const QString path = pathOf(answer.url, response.href);
                 // A path the server has no data for is left out, so the result may be shorter
                 // than paths and has to be matched by path, not by position.
                 if (path.isEmpty() || !response.has(CalendarDataProperty))
                     continue;
                 resources.append({path, response.property(EtagProperty).text.toUtf8(),
                                   response.property(CalendarDataProperty).text.toUtf8()});
             }
             done({}, resources);
         });
}

// An empty etag means a new event, any other the version to be replaced. Either way the server
// compares and answers 412 if the state differs, so a change made elsewhere is not overwritten.
void CalDavClient::putEvent(const QUrl &calendar, const QString &path, const QByteArray &data,
                            const QByteArray &etag, WriteDone done)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/calendar; charset=utf-8"}};
    if (etag.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), etag));
    send("PUT", withPath(calendar, path), headers, data, [done](const Answer &answer) {
        // The ETag can be empty after a success too, when the server sends none with its answer.
        done(answer.error, answer.error.failed() ? QByteArray() : answer.etag);
    });
}

void CalDavClient::deleteEvent(const QUrl &calendar, const QString &path, const QByteArray &etag, WriteDone done)
{
    // Deletes only the version the caller knows: if the event has changed since, the server
    // answers 412. An event that is already gone comes back as NotFound, which the caller has to
    // judge.
    send("DELETE", withPath(calendar, path), {{"If-Match", etag}}, {}, [done](const Answer &answer) {
        done(answer.error, {});
    });
}
