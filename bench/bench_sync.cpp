// Two-way sync against a real CalDAV server (Radicale, started here on 127.0.0.1): the first
// sync of many items, a sync with nothing changed, one with one change, and the first sync of a
// second folder that takes them all, each with its time, the number of HTTP requests and the
// longest the event loop (where the reminder timer runs) waited for the sync.
//
//   bench_sync [items]      (2000 by default; needs radicale, as the sync tests do)

#include "caldavclient.h"
#include "icaleventmapping.h"
#include "itemfile.h"
#include "itemfilename.h"
#include "radicaleserver.h"
#include "syncrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>

namespace {

struct Figures
{
    double seconds = 0;
    int requests = 0;
    qint64 longestStallMs = 0;
    SyncResult result;
};

Figures timedSync(const QString &dir, const QUrl &calendar, CalDavClient *client, const EventMapping &mapping)
{
    Figures figures;
    auto *network = client->findChild<QNetworkAccessManager *>();
    const QMetaObject::Connection counting =
        QObject::connect(network, &QNetworkAccessManager::finished, [&figures] { ++figures.requests; });
    SyncRun run(dir, calendar, client, &mapping);
    QEventLoop loop;
    QObject::connect(&run, &SyncRun::finished, &loop, [&](const SyncResult &result) {
        figures.result = result;
        loop.quit();
    });
    // A 10 ms timer in place of the reminders' one-second timer: the gap between two of its
    // ticks beyond 10 ms is how long a reminder due then would have waited.
    QTimer tick;
    tick.setInterval(10);
    QElapsedTimer sinceTick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.restart() - 10);
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    tick.start();
    run.start();
    loop.exec();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(counting);
    return figures;
}

// Items spread over the kinds as a long-kept folder has them: mostly dated, some recurring.
void fill(const QString &dir, int count)
{
    const QDate first(2026, 1, 1);
    for (int i = 0; i < count; ++i) {
        QString file;
        switch (i % 10) {
        case 0:
            file = ItemFileName(Weekly, first.addDays(i));
            break;
        case 1:
            file = ItemFileName(Monthly, first.addDays(i));
            break;
        case 2:
            file = ItemFileName(Yearly, first.addDays(i));
            break;
        default:
            file = ItemFileName(Daily, first.addDays(i / 3));
        }
        const QString time = QStringLiteral("%1:%2").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        if (!AppendItem(dir, file, time, QStringLiteral("Item %1, with some words to read").arg(i)))
            qFatal("could not write the items");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    if (!RadicaleServer::isInstalled()) {
        std::fprintf(stderr, "radicale is not installed\n");
        return 1;
    }
    RadicaleServer server;
    if (!server.start()) {
        std::fprintf(stderr, "radicale did not start: %s\n", qPrintable(server.output()));
        return 1;
    }
    server.request("PROPFIND", server.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    if (!server.makeCalendar(QStringLiteral("bench"), QStringLiteral("Bench")))
        return 1;
    const QUrl calendar = server.calendarUrl(QStringLiteral("bench"));

    CalDavClient client;
    client.setCredentials(RadicaleServer::User, RadicaleServer::Password);
    client.setTimeout(std::chrono::seconds(60));
    const IcalEventMapping mapping;
    QTemporaryDir a, b;
    fill(a.path(), count);

    struct Row
    {
        const char *what;
        Figures figures;
    };
    QList<Row> rows;
    rows.append({"first sync, all items up", timedSync(a.path(), calendar, &client, mapping)});
    rows.append({"nothing changed", timedSync(a.path(), calendar, &client, mapping)});
    if (!AppendItem(a.path(), QStringLiteral("20260601.pdt"), QStringLiteral("10:00"), QStringLiteral("One more")))
        return 1;
    rows.append({"one item added", timedSync(a.path(), calendar, &client, mapping)});
    rows.append({"another folder's first sync", timedSync(b.path(), calendar, &client, mapping)});
    rows.append({"nothing changed (other folder)", timedSync(b.path(), calendar, &client, mapping)});

    // The server alone, for scale: creates by a plain client, into this calendar and an empty one.
    const auto plainCreates = [&server](const QString &calendarName) {
        constexpr int Creates = 50;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Creates; ++i) {
            const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:plain-"
                                   + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T100000\r\n"
                                   "SUMMARY:Plain\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
            server.put(QStringLiteral("plain-%1.ics").arg(i), ics, calendarName);
        }
        return double(timer.nsecsElapsed()) / 1e6 / Creates;
    };
    const double intoFull = plainCreates(QStringLiteral("bench"));
    server.makeCalendar(QStringLiteral("empty"), QStringLiteral("Empty"));
    const double intoEmpty = plainCreates(QStringLiteral("empty"));

    std::printf("%d items, Radicale on 127.0.0.1 over http\n\n", count);
    std::printf("%-32s %10s %10s %9s %11s %9s\n", "sync", "seconds", "requests", "uploaded", "downloaded", "stall ms");
    bool ok = true;
    for (const Row &row : rows) {
        const SyncResult &r = row.figures.result;
        std::printf("%-32s %10.2f %10d %9d %11d %9lld%s\n", row.what, row.figures.seconds, row.figures.requests, r.uploaded,
                    r.downloaded, row.figures.longestStallMs, r.ok ? "" : qPrintable(QStringLiteral("  failed: ") + r.error));
        ok = ok && r.ok;
    }
    std::printf("\nthe server alone: one PUT by a plain client takes %.1f ms into this calendar, %.1f ms into an "
                "empty one\n", intoFull, intoEmpty);
    return ok ? 0 : 1;
}
