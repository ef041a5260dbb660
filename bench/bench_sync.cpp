// Two-way sync against a real CalDAV server (Radicale, started here on 127.0.0.1): the first
// sync of many items, a sync with nothing changed, one with one change, and the first sync of a
// second folder that takes them all, each with its time and the number of HTTP requests.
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

#include <cstdio>

namespace {

struct Figures
{
    double seconds = 0;
    int requests = 0;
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
    QElapsedTimer timer;
    timer.start();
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

    std::printf("%d items, Radicale on 127.0.0.1 over http\n\n", count);
    std::printf("%-32s %10s %10s %9s %11s\n", "sync", "seconds", "requests", "uploaded", "downloaded");
    bool ok = true;
    for (const Row &row : rows) {
        const SyncResult &r = row.figures.result;
        std::printf("%-32s %10.2f %10d %9d %11d%s\n", row.what, row.figures.seconds, row.figures.requests, r.uploaded,
                    r.downloaded, r.ok ? "" : qPrintable(QStringLiteral("  failed: ") + r.error));
        ok = ok && r.ok;
    }
    return ok ? 0 : 1;
}
