/*
 * Plays the computers as temporary folders and the phone as an event saved straight to the server,
 * then compares folders, counts and events after the syncs. sync() builds a new SyncRun for every
 * call, so what carries over between calls lies in the folder, on the server and in the shared
 * client and mapping. The order of the calls matters: a change reaches the other folder only after
 * the folder that made it has synced. m_calendar chooses the calendar that sync() works on.
 */
#include "icaleventmapping.h"
#include "itemfile.h"
#include "radicaleserver.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "syncrun.h"
#include "syncitems.h"
#include "testsupport.h"

#include <QDir>
#include <QTimer>

// The main path of sync against a second real server, Xandikos, whose sync tokens name the
// calendar's content: two computers and a phone, adding, editing, deleting and a conflict.

namespace {

const QString Day = QStringLiteral("20260310.pdt");

} // namespace

class tst_SyncXandikos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoComputersAndAPhone();
    void aPhonesSeries();

private:
    SyncResult sync(const QString &dir);

    RadicaleServer m_server{RadicaleServer::Kind::Xandikos};
    IcalEventMapping m_mapping;
    CalDavClient *m_client = nullptr;
    QUrl m_calendar;
};

void tst_SyncXandikos::initTestCase()
{
    if (!RadicaleServer::isInstalled(RadicaleServer::Kind::Xandikos))
        QSKIP("xandikos is not installed (scripts/setup --test installs it)");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    QVERIFY2(m_server.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")), qPrintable(m_server.output()));
    m_calendar = m_server.calendarUrl();
    m_client = new CalDavClient(this);
    m_client->setCredentials(RadicaleServer::User, RadicaleServer::Password);
    m_client->setTimeout(std::chrono::seconds(20));
}

// Runs one sync of a folder to its end and returns its result; after 60 s without one, the preset
// error comes back instead.
SyncResult tst_SyncXandikos::sync(const QString &dir)
{
    SyncRun run(dir, m_calendar, m_client, &m_mapping);
    SyncResult result;
    result.error = QStringLiteral("the run never finished");
    QEventLoop loop;
    connect(&run, &SyncRun::finished, &loop, [&](const SyncResult &r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    return result;
}

void tst_SyncXandikos::twoComputersAndAPhone()
{
    QTemporaryDir folderX, folderY;
    const QString x = folderX.path(), y = folderY.path();
    QString output;
    const QUrl phone = m_server.saveByPhone("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\n"
                                            "UID:phone-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260311T140000\r\n"
                                            "SUMMARY:Call Ann\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                                            QStringLiteral("work"), &output);
    QVERIFY2(phone.isValid() && !phone.isEmpty(), qPrintable(output));

    // X adds; both come to see everything.
    QVERIFY(AppendItem(x, Day, "09:30", "Dentist"));
    QVERIFY(AppendItem(x, "Mondays.pdt", "08:00", "Stand-up"));
    QVERIFY(AppendItem(x, "Day_1.pdt", "10:00", "Rent"));
    for (const QString &dir : {x, y}) {
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    // Three items from X and one from the phone. The lists are compared in order, by file name
    // with digits before letters.
    const QStringList all{Day + " 09:30 Dentist", "20260311.pdt 14:00 Call Ann", "Day_1.pdt 10:00 Rent",
                          "Mondays.pdt 08:00 Stand-up"};
    QCOMPARE(itemsOf(x), all);
    QCOMPARE(itemsOf(y), all);

    // Y deletes the weekly one X made, before X syncs again: X deletes it too. (X's last listing
    // came before its own uploads; the token of that listing must not be what X keeps.)
    QVERIFY(RemoveItem(y, "Mondays.pdt", "08:00", "Stand-up"));
    // Y has to sync first to take the event off the server; only then can X's run find it gone and
    // count one deletion.
    QVERIFY(sync(y).ok);
    SyncResult result = sync(x);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.deletedHere, 1);
    QCOMPARE(itemsOf(x), itemsOf(y));

    // Y edits one; X follows.
    QVERIFY(ReplaceItem(y, Day, "09:30", "Dentist", "09:45", "Dentist"));
    QVERIFY(sync(y).ok);
    QVERIFY(sync(x).ok);
    QVERIFY(itemsOf(x).contains(Day + " 09:45 Dentist"));

    // Both change the same item: both versions kept, on both computers.
    QVERIFY(ReplaceItem(x, "Day_1.pdt", "10:00", "Rent", "10:00", "Rent, transfer"));
    QVERIFY(ReplaceItem(y, "Day_1.pdt", "10:00", "Rent", "11:00", "Rent"));
    // X's first run meets no conflict, since Y's edit is still only in Y's folder. Y's run finds
    // the item changed on both sides, and the last run brings X the version that Y sent.
    for (const QString &dir : {x, y, x}) {
        result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    QCOMPARE(itemsOf(x), itemsOf(y));
    QVERIFY(itemsOf(x).contains("Day_1.pdt 10:00 Rent, transfer"));
    QVERIFY(itemsOf(x).contains("Day_1.pdt 11:00 Rent"));
    // The deletion left three of the four items and the conflict made them four again; the server
    // must hold the same number, with no stray copy.
    QCOMPARE(m_server.events().size(), itemsOf(x).size());
}

// A phone's series with an excluded day comes down whole; a day skipped here goes up into the
// same event; nothing moves afterwards, also once a computer has lost its state.
void tst_SyncXandikos::aPhonesSeries()
{
    // A calendar of its own keeps the first test's events out of the count of two below.
    QVERIFY2(m_server.makeCalendar(QStringLiteral("series"), QStringLiteral("Series")), qPrintable(m_server.output()));
    m_calendar = m_server.calendarUrl(QStringLiteral("series"));
    QTemporaryDir folderX, folderY;
    const QString x = folderX.path(), y = folderY.path();
    QString output;
    const QUrl phone = m_server.saveByPhone("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\n"
                                            "UID:pills\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260302T080000\r\n"
                                            "RRULE:FREQ=DAILY\r\nEXDATE:20260304T080000\r\nSUMMARY:Pills\r\n"
                                            "END:VEVENT\r\nEND:VCALENDAR\r\n",
                                            QStringLiteral("series"), &output);
    QVERIFY2(phone.isValid() && !phone.isEmpty(), qPrintable(output));
    QVERIFY(AppendItem(x, Day, "09:30", "Dentist"));

    SyncResult result = sync(x);
    QVERIFY2(result.ok, qPrintable(result.error));
    RepeatingStore::Contents store = RepeatingStore::load(x);
    // The series arrives as one repeating item, not as an item for each day.
    QCOMPARE(store.items.size(), 1);
    RepeatingItem series = store.items.first();
    QCOMPARE(SeriesExpansion(series).occurrencesOn(QDate(2026, 3, 4)).size(), 0);
    // The skipped day is named by its start, 6 March at 08:00, the same text that EXDATE then
    // carries on the server.
    series.skip(QStringLiteral("20260306T080000"));
    QVERIFY(RepeatingStore::save(x, series));
    result = sync(x);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The upload changes the phone's event in place: the calendar still holds two events, Pills
    // and Dentist.
    QCOMPARE(result.uploaded, 1);
    QCOMPARE(m_server.events(QStringLiteral("series")).size(), 2);
    const RadicaleServer::Answer stored = m_server.request("GET", phone);
    QVERIFY2(stored.body.contains("EXDATE:20260306T080000"), stored.body.constData());

    result = sync(y);
    QVERIFY2(result.ok, qPrintable(result.error));
    store = RepeatingStore::load(y);
    QCOMPARE(store.items.size(), 1);
    QCOMPARE(SeriesExpansion(store.items.first()).occurrencesOn(QDate(2026, 3, 6)).size(), 0);

    // X keeps its items but loses its sync state, so it has to match them with the events on the
    // server again. Taking them for new ones would show as a nonzero sum below.
    QVERIFY(QFile::remove(x + QStringLiteral("/Sync.json")));
    for (const QString &dir : {x, y, x}) {
        result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded + result.downloaded + result.deletedHere + result.deletedOnServer, 0);
    }
    // An unchanged ETag shows that the event was not rewritten either, which the counts alone
    // could miss.
    QCOMPARE(m_server.request("GET", phone).etag, stored.etag);
}

VANTLE_TEST_MAIN(tst_SyncXandikos)
#include "tst_syncxandikos.moc"
