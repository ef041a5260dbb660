// Two-way sync against a real CalDAV server (Radicale, started here on 127.0.0.1): the first
// sync of many items, a sync with nothing changed, one with one change, and the first sync of a
// second folder that takes them all, each with its time, the number of HTTP requests and the
// longest the event loop (where the reminder timer runs) waited for the sync.
//
// Then a large calendar (the tests' own server on 127.0.0.1, filled at once) synced into an empty
// folder and synced again, once with the run on the event loop's thread, as the program did, and
// once on a thread of its own, as it does now. Beside each, the reminders' scheduler runs on its
// one-second timer with a clock twenty times as fast, an item due at each of its minutes, and
// the bench notes how late each alert came.
//
//   bench_sync [items] [events]   (2000 and 10000 by default; 0 skips that part; needs radicale,
//                                  as the sync tests do)

#include "caldavclient.h"
#include "calendarserver.h"
#include "clock.h"
#include "icaleventmapping.h"
#include "itemfile.h"
#include "itemfilename.h"
#include "radicaleserver.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderdaylist.h"
#include "reminderscheduler.h"
#include "remindertimer.h"
#include "syncrun.h"
#include "syncrunthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

struct Figures
{
    double seconds = 0;
    int requests = 0;
    qint64 longestStallMs = 0;
    int alerts = 0;
    qint64 latestAlertMs = -1; // how late the latest alert came; -1: none fell due
    SyncResult result;
};

// A clock twenty times as fast as the real one, from a chosen moment: a minute in three seconds.
class FastClock : public Clock
{
public:
    static constexpr int Speed = 20;
    explicit FastClock(const QDateTime &start) : m_start(start) { m_elapsed.start(); }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed.elapsed() * Speed); }
    qint64 realMs() const { return m_elapsed.elapsed(); }
    qint64 realMsAt(const QTime &time) const { return m_start.time().msecsTo(time) / Speed; }

private:
    QDateTime m_start;
    QElapsedTimer m_elapsed;
};

// The main window as the scheduler sees it: an item at each minute of the clock, the one-second
// timer, and an alert that notes how late each item came.
class Reminders : public ReminderDayList, public ReminderCalendar, public ReminderTimer, public ReminderAlert
{
public:
    Reminders()
        : m_clock(QDateTime(QDate(2026, 5, 4), QTime(9, 59, 30)))
        , m_scheduler(m_clock, *this, *this, *this, *this)
    {
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_scheduler.Timer1_Timer(); });
        m_timer.start();
    }

    void stop() { m_timer.stop(); }
    const QList<qint64> &lateness() const { return m_lateness; }

    void loadDay(const QDate &) override {}
    int rowCount() const override { return 24 * 60 - 10 * 60; }
    QString rowTime(int row) const override { return timeOf(row).toString(QStringLiteral("HH:mm")); }
    QString rowMessage(int row) const override { return QString::number(row); }
    void followDay(const QDate &) override {}
    void setTimerEnabled(bool enabled) override { enabled ? m_timer.start() : m_timer.stop(); }
    void ShowReminder(const QString &message) override
    {
        m_lateness.append(m_clock.realMs() - m_clock.realMsAt(timeOf(message.toInt())));
    }
    void ShowMissedReminder(const QDateTime &, const QString &) override {}

private:
    static QTime timeOf(int row) { return QTime(10, 0).addSecs(60 * (row - 1)); }

    FastClock m_clock;
    ReminderScheduler m_scheduler;
    QTimer m_timer;
    QList<qint64> m_lateness;
};

// Runs one sync through start, which calls its argument with the result, while a 10 ms timer
// and, where asked, the reminders watch the event loop.
Figures watchedSync(const std::function<void(std::function<void(const SyncResult &)>)> &start, bool reminders = false)
{
    Figures figures;
    QEventLoop loop;
    // A 10 ms timer in place of the reminders' one-second timer: the gap between two of its
    // ticks beyond 10 ms is how long a reminder due then would have waited.
    QTimer tick;
    tick.setInterval(10);
    QElapsedTimer sinceTick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, sinceTick.restart() - 10);
    });
    std::optional<Reminders> watch;
    if (reminders)
        watch.emplace();
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    tick.start();
    start([&](const SyncResult &result) {
        figures.result = result;
        loop.quit();
    });
    loop.exec();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    if (watch) {
        watch->stop();
        figures.alerts = int(watch->lateness().size());
        for (const qint64 late : watch->lateness())
            figures.latestAlertMs = std::max(figures.latestAlertMs, late);
    }
    return figures;
}

// On the event loop's thread, with the given client.
Figures timedSync(const QString &dir, const QUrl &calendar, CalDavClient *client, const EventMapping &mapping,
                  bool reminders = false)
{
    int requests = 0;
    auto *network = client->findChild<QNetworkAccessManager *>();
    const QMetaObject::Connection counting =
        QObject::connect(network, &QNetworkAccessManager::finished, [&requests] { ++requests; });
    SyncRun run(dir, calendar, client, &mapping);
    Figures figures = watchedSync([&run](auto done) {
        QObject::connect(&run, &SyncRun::finished, done);
        run.start();
    }, reminders);
    QObject::disconnect(counting);
    figures.requests = requests;
    return figures;
}

// On a thread of its own, as the program runs it.
Figures threadedSync(const QString &dir, const QUrl &calendar, const QString &user, const QString &password,
                     bool reminders = false)
{
    std::atomic<int> requests = 0;
    SyncRunThread run(dir, calendar);
    run.setCredentials(user, password);
    run.setClientSetup([&requests](CalDavClient &client) {
        client.setTimeout(std::chrono::seconds(60));
        QObject::connect(client.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished,
                         [&requests] { ++requests; });
    });
    Figures figures = watchedSync([&run](auto done) {
        QObject::connect(&run, &SyncRunThread::finished, done);
        run.start();
    }, reminders);
    figures.requests = requests;
    return figures;
}

struct Row
{
    const char *what;
    Figures figures;
};

bool printRows(const QList<Row> &rows, bool withAlerts)
{
    std::printf("%-40s %8s %9s %9s %11s %9s", "sync", "seconds", "requests", "uploaded", "downloaded", "stall ms");
    if (withAlerts)
        std::printf(" %7s %14s", "alerts", "latest alert ms");
    std::printf("\n");
    bool ok = true;
    for (const Row &row : rows) {
        const SyncResult &r = row.figures.result;
        std::printf("%-40s %8.2f %9d %9d %11d %9lld", row.what, row.figures.seconds, row.figures.requests, r.uploaded,
                    r.downloaded, row.figures.longestStallMs);
        if (withAlerts)
            std::printf(" %7d %14lld", row.figures.alerts, row.figures.latestAlertMs);
        std::printf("%s\n", r.ok ? "" : qPrintable(QStringLiteral("  failed: ") + r.error));
        ok = ok && r.ok;
    }
    return ok;
}

// Events as a phone writes them, each an item of its own.
QJsonObject phoneEvents(int count)
{
    QJsonObject events;
    const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QString uid = QStringLiteral("phone-%1").arg(i);
        events.insert(uid + QStringLiteral(".ics"),
                      QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                                     "DTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\nSUMMARY:Phone event %3, with some words\r\n"
                                     "END:VEVENT\r\nEND:VCALENDAR\r\n")
                          .arg(uid, first.addSecs(qint64(i) * 3600 * 7 + 60 * (i % 60)).toString(QStringLiteral("yyyyMMdd'T'hhmmss")))
                          .arg(i));
    }
    return events;
}

// The large calendar, before and after the run had a thread of its own.
bool largeCalendar(int count)
{
    CalendarServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the tests' calendar server did not start\n");
        return false;
    }
    if (!server.putEvents(phoneEvents(count))) {
        std::fprintf(stderr, "the events could not be stored\n");
        return false;
    }
    const QString user = QStringLiteral("ann"), password = QStringLiteral("pw");
    CalDavClient client;
    client.setCredentials(user, password);
    client.setTimeout(std::chrono::seconds(60));
    const IcalEventMapping mapping;
    QTemporaryDir before, after;
    QList<Row> rows;
    rows.append({"event loop's thread: first sync", timedSync(before.path(), server.url(), &client, mapping, true)});
    rows.append({"event loop's thread: nothing changed", timedSync(before.path(), server.url(), &client, mapping, true)});
    rows.append({"own thread: first sync", threadedSync(after.path(), server.url(), user, password, true)});
    rows.append({"own thread: nothing changed", threadedSync(after.path(), server.url(), user, password, true)});
    std::printf("\n%d events on the tests' calendar server on 127.0.0.1 (listed by ETags), into an empty folder\n\n", count);
    const bool ok = printRows(rows, true);
    std::printf("\nalerts: items due at each minute of a clock twenty times as fast, on the one-second timer; "
                "up to 1000 ms late is that timer's own step\n");
    return ok;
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

// Radicale and the program's folders of many items.
bool smallServer(int count)
{
    if (!RadicaleServer::isInstalled()) {
        std::fprintf(stderr, "radicale is not installed\n");
        return false;
    }
    RadicaleServer server;
    if (!server.start()) {
        std::fprintf(stderr, "radicale did not start: %s\n", qPrintable(server.output()));
        return false;
    }
    server.request("PROPFIND", server.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    if (!server.makeCalendar(QStringLiteral("bench"), QStringLiteral("Bench")))
        return false;
    const QUrl calendar = server.calendarUrl(QStringLiteral("bench"));

    CalDavClient client;
    client.setCredentials(RadicaleServer::User, RadicaleServer::Password);
    client.setTimeout(std::chrono::seconds(60));
    const IcalEventMapping mapping;
    QTemporaryDir a, b;
    fill(a.path(), count);

    QList<Row> rows;
    rows.append({"first sync, all items up", timedSync(a.path(), calendar, &client, mapping)});
    rows.append({"nothing changed", timedSync(a.path(), calendar, &client, mapping)});
    if (!AppendItem(a.path(), QStringLiteral("20260601.pdt"), QStringLiteral("10:00"), QStringLiteral("One more")))
        return false;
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
    const bool ok = printRows(rows, false);
    std::printf("\nthe server alone: one PUT by a plain client takes %.1f ms into this calendar, %.1f ms into an "
                "empty one\n", intoFull, intoEmpty);
    return ok;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("VANTLE_TEST_DATA", VANTLE_TEST_DATA_DIR);
    const int count = argc > 1 ? std::max(0, atoi(argv[1])) : 2000;
    const int events = argc > 2 ? std::max(0, atoi(argv[2])) : 10000;
    bool ok = true;
    if (count > 0)
        ok = smallServer(count);
    if (events > 0)
        ok = largeCalendar(events) && ok;
    return ok ? 0 : 1;
}
