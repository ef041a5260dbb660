/*
 * Checks RepeatingStore, which keeps each repeating item in an .ics file of its own in a folder
 * below the data folder. Items are made by sample, saved, and read back with load, which returns
 * the sound ones and lists the others as skipped. To plant or inspect raw bytes the tests go round
 * the store with write and contentOf. Each test has a temporary data folder, so none depends on
 * another. Later tests set the store beside other parties: a second writer holding the lock, the
 * calendar program khal, and Purge.
 */
#include "datafolderlock.h"
#include "purge.h"
#include "repeatingstore.h"
#include "seriesagenda.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <thread>

namespace {

// Every second week on Monday and Thursday from Monday 2 March 2026, so the first starts are 2, 5,
// 16, 19 and 30 March. The tests that skip or move an occurrence rely on these dates.
RepeatingItem sample(const QString &uid, const QString &message = QStringLiteral("Water the plants"))
{
    RepeatRule rule;
    rule.frequency = RepeatRule::Frequency::Weekly;
    rule.weekdays = {1, 4};
    rule.interval = 2;
    rule.until = QDate(2027, 12, 31);
    QString error;
    auto item = RepeatingItem::create({uid, message, QDate(2026, 3, 2), QTime(7, 45), QStringLiteral("Europe/Berlin"), rule,
                                       {ReminderOffset{0, 900}, ReminderOffset{1, 0}}},
                                      &error);
    // QVERIFY returns without a value and so cannot be used in a function that returns an item. A
    // sample that cannot be made ends the program instead.
    if (!item)
        qFatal("%s", qPrintable(error));
    return *item;
}

// The marker keeps a file that cannot be opened apart from an empty one, which matters where the
// expected content is itself empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A failed check in here marks the test as failed but returns only from this helper, not from the
// test that called it. The file is closed on return, so the bytes are on disk for the next reader.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A sound file. The damaged rows below are made from it by replacing exact pieces of this text, so
// a change here can turn a replacement into one that does nothing.
const QByteArray Good = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:good\r\n"
                        "DTSTAMP:20260101T000000Z\r\nDTSTART:20260105T073000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Good\r\n"
                        "END:VEVENT\r\nEND:VCALENDAR\r\n";

} // namespace

class TestRepeatingStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir data;
        // The comma, semicolon and backslash must be escaped in iCalendar text, and the curly
        // quotes lie outside ASCII.
        RepeatingItem item = sample(QStringLiteral("round-trip@example.org"), QStringLiteral("Call “Bob”, then; eat\\rest"));
        // An occurrence is named by the start the rule gives it, in the item's own local time;
        // here Thursday 5 March, 07:45.
        item.skip(QStringLiteral("20260305T074500"));
        QString error;
        // The occurrence is still named by its original start, the 16th, and not by the new one.
        QVERIFY(item.move(QStringLiteral("20260316T074500"), QDate(2026, 3, 17), QTime(20, 0), &error));
        QVERIFY(RepeatingStore::save(data.path(), item));
        QVERIFY(QFile::exists(QDir(data.path()).filePath(QStringLiteral("Repeating/round-trip@example.org.ics"))));

        const RepeatingStore::Contents contents = RepeatingStore::load(data.path());
        QVERIFY(contents.skipped.isEmpty());
        QCOMPARE(contents.items.size(), 1);
        const RepeatingItem &read = contents.items.first();
        QCOMPARE(read.uid(), item.uid());
        QCOMPARE(read.message(), QStringLiteral("Call “Bob”, then; eat\\rest"));
        QCOMPARE(read.zone(), QStringLiteral("Europe/Berlin"));
        QCOMPARE(read.firstDate(), QDate(2026, 3, 2));
        QCOMPARE(read.time(), QTime(7, 45));
        QCOMPARE(read.ruleText(), item.ruleText());
        QCOMPARE(read.reminders(), (QList<ReminderOffset>{ReminderOffset{0, 900}, ReminderOffset{1, 0}}));
        // Comparing the whole text also covers what has no check of its own above, such as the
        // skip and the move.
        QCOMPARE(read.toICalendar(), item.toICalendar());

        // The exceptions came back: the 5th skipped, the 16th on the 17th in the evening.
        const SeriesExpansion expansion(read);
        QList<QDateTime> starts;
        // The range is cut at midnight in the system's zone while the item runs in Berlin time.
        // More than a day lies between each edge and the nearest start, so the result is the same
        // in any zone.
        for (const Occurrence &occurrence : expansion.occurrences(QDate(2026, 3, 1).startOfDay(), QDate(2026, 3, 21).startOfDay()))
            starts.append(occurrence.start.toTimeZone(QTimeZone("Europe/Berlin")));
        const QTimeZone berlin("Europe/Berlin");
        QCOMPARE(starts, (QList<QDateTime>{QDateTime(QDate(2026, 3, 2), QTime(7, 45), berlin),
                                           QDateTime(QDate(2026, 3, 17), QTime(20, 0), berlin),
                                           QDateTime(QDate(2026, 3, 19), QTime(7, 45), berlin)}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("uid");
        // Whether the UID itself serves as the file name; if not, the store has to use another
        // one.
        QTest::addColumn<bool>("kept");
        QTest::newRow("uuid") << "0b6b8f3e-8b3c-4a49-9d0f-1f0b5d7f6a11" << true;
        QTest::newRow("with a host") << "123@example.org" << true;
        QTest::newRow("slash") << "../../escape" << false;
        QTest::newRow("leading dot") << ".hidden" << false;
        QTest::newRow("space") << "a b" << false;
        // Common file systems allow 255 bytes for a name, so 300 letters cannot be used as they
        // are.
        QTest::newRow("very long") << QString(300, u'a') << false;
    }
    void fileNames()
    {
        QFETCH(QString, uid);
        QFETCH(bool, kept);
        const QString name = RepeatingStore::fileName(uid);
        QCOMPARE(name == uid + QStringLiteral(".ics"), kept);
        QVERIFY(!name.contains(u'/') && !name.startsWith(u'.') && name.endsWith(QLatin1String(".ics")));

        QTemporaryDir data;
        QVERIFY(RepeatingStore::save(data.path(), sample(uid)));
        // Exactly one file, under the name fileName promised: save and fileName must agree, or a
        // later save or removal would miss the item.
        QCOMPARE(QDir(RepeatingStore::folder(data.path())).entryList(QDir::Files), QStringList{name});
        // The UID must come from the file's content, since a replaced file name need not show it.
        QCOMPARE(RepeatingStore::load(data.path()).items.first().uid(), uid);
    }

    // A reader never meets half a file, however the writes and the reads fall.
    void writesAreWhole()
    {
        QTemporaryDir data;
        const RepeatingItem shortOne = sample(QStringLiteral("atomic"), QStringLiteral("short"));
        // Far longer than the other message, so that a write in place would leave time for a read
        // to meet a part of it.
        const RepeatingItem longOne = sample(QStringLiteral("atomic"), QString(200000, u'x'));
        QVERIFY(RepeatingStore::save(data.path(), shortOne));
        std::atomic<bool> done{false};
        std::atomic<int> failedWrites{0};
        std::thread writer([&] {
            for (int round = 0; round < 60; ++round) {
                // Even rounds write the long item and odd ones the short, so each write changes
                // the size of the file.
                if (!RepeatingStore::save(data.path(), round % 2 ? shortOne : longOne))
                    ++failedWrites;
            }
            done = true;
        });
        int reads = 0;
        // The second condition makes sure of at least one read, even if the writer is done before
        // the loop starts.
        while (!done || reads == 0) {
            const RepeatingStore::Contents contents = RepeatingStore::load(data.path());
            if (!contents.skipped.isEmpty() || contents.items.size() != 1) {
                done = true;
                // QFAIL returns from the function, and destroying a std::thread that has not been
                // joined ends the whole program, so the join comes first.
                writer.join();
                QFAIL(qPrintable(QStringLiteral("a read met %1").arg(contents.skipped.isEmpty() ? QStringLiteral("no item")
                                                                                              : contents.skipped.first().reason)));
            }
            const int length = int(contents.items.first().message().size());
            // The word "short" has 5 letters. Any other length than these two would be a mixture
            // or a cut-off text.
            QVERIFY(length == 5 || length == 200000);
            ++reads;
        }
        writer.join();
        QCOMPARE(failedWrites.load(), 0);
        // Hidden files are listed too, so a temporary file left behind by a save would show up
        // here.
        QCOMPARE(QDir(RepeatingStore::folder(data.path())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("atomic.ics")});
    }

    void damagedFilesAreSkippedAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not iCalendar") << QByteArray("\"09:00\",\"an item file's line\"\r\n");
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The literal is split so that the hex escape does not take the E as another digit.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\0\0\x01\x02", 8);
        // Start and rule are whole, but the closing END lines are gone, so a reader that took what
        // it had found so far would wrongly accept this.
        QTest::newRow("cut off") << Good.left(Good.indexOf("SUMMARY"));
        QTest::newRow("no event") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        // Good is const and replace changes its object, so this row and the others like it work on
        // a copy.
        QTest::newRow("all-day") << QByteArray(Good).replace("DTSTART:20260105T073000", "DTSTART;VALUE=DATE:20260105");
        QTest::newRow("unknown zone") << QByteArray(Good).replace("DTSTART:", "DTSTART;TZID=Mars/Olympus:");
        QTest::newRow("damaged rule") << QByteArray(Good).replace("FREQ=DAILY", "FREQ=SOMETIMES");
        // Both events are readable; the file is refused because it does not say which one item it
        // stands for.
        QTest::newRow("two UIDs") << QByteArray(Good).replace("END:VCALENDAR", "BEGIN:VEVENT\r\nUID:other\r\nDTSTART:20260105T073000\r\nEND:VEVENT\r\nEND:VCALENDAR");
        QTest::newRow("two calendars") << Good + Good;
        // The calendar at the front is sound. The padding alone is as long as the limit, so the
        // file exceeds it whatever its value.
        QTest::newRow("too large") << Good + QByteArray(RepeatingStore::MaxFileBytes, ' ');
    }
    void damagedFilesAreSkippedAndKept()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir data;
        const QString folder = RepeatingStore::folder(data.path());
        write(QDir(folder).filePath(QStringLiteral("damaged.ics")), bytes);
        write(QDir(folder).filePath(QStringLiteral("good.ics")), Good);

        const RepeatingStore::Contents contents = RepeatingStore::load(data.path());
        // One bad file must not cost the user the others: the good item is still loaded beside it.
        QCOMPARE(contents.items.size(), 1);
        QCOMPARE(contents.items.first().uid(), QStringLiteral("good"));
        QCOMPARE(contents.skipped.size(), 1);
        QCOMPARE(contents.skipped.first().fileName, QStringLiteral("damaged.ics"));
        QVERIFY(!contents.skipped.first().reason.isEmpty());
        // Reading leaves the damaged file byte for byte as it was, so that it can still be
        // repaired by hand.
        QCOMPARE(contentOf(QDir(folder).filePath(QStringLiteral("damaged.ics"))), bytes);
    }

    // An item whose file name is taken by something that is not it leaves that file as it is.
    void saveNeverReplacesWhatItCannotRead()
    {
        QTemporaryDir data;
        const QString path = QDir(RepeatingStore::folder(data.path())).filePath(QStringLiteral("taken.ics"));
        // The name and the UID both fit the item to be saved, but the text is cut off. A matching
        // UID line is not enough to let the store overwrite or delete the file.
        const QByteArray damaged("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:taken\r\n");
        write(path, damaged);
        QVERIFY(!RepeatingStore::save(data.path(), sample(QStringLiteral("taken"))));
        QVERIFY(!RepeatingStore::remove(data.path(), QStringLiteral("taken")));
        QCOMPARE(contentOf(path), damaged);

        const QString target = data.filePath(QStringLiteral("elsewhere.txt"));
        write(target, "mine");
        // The item's file name is now a link to a file outside the folder. Saving must not write
        // through it, which the check of the target's content shows.
        QVERIFY(QFile::link(target, QDir(RepeatingStore::folder(data.path())).filePath(QStringLiteral("linked.ics"))));
        QVERIFY(!RepeatingStore::save(data.path(), sample(QStringLiteral("linked"))));
        QCOMPARE(contentOf(target), QByteArray("mine"));
    }

    void lockKeptByAnotherWriter()
    {
        QTemporaryDir data;
        const RepeatingItem item = sample(QStringLiteral("locked"));
        QVERIFY(RepeatingStore::save(data.path(), item));
        const QByteArray before = contentOf(QDir(RepeatingStore::folder(data.path())).filePath(QStringLiteral("locked.ics")));
        // Held until the end of the test by its scope. The lock counts between two holders in one
        // process too, so no second program is needed here.
        const DataFolderLock other(data.path());
        QVERIFY(other.isHeld());
        const ItemFileResult saved = RepeatingStore::save(data.path(), sample(QStringLiteral("locked"), QStringLiteral("changed")));
        QVERIFY(!saved);
        // The refusal carries a reason that can be shown to the user, not just a failure.
        QVERIFY(!saved.reason().isEmpty());
        QVERIFY(!RepeatingStore::remove(data.path(), QStringLiteral("locked")));
        QCOMPARE(contentOf(QDir(RepeatingStore::folder(data.path())).filePath(QStringLiteral("locked.ics"))), before);
    }

    void removeDeletesOnlyTheItem()
    {
        QTemporaryDir data;
        QVERIFY(RepeatingStore::save(data.path(), sample(QStringLiteral("one"))));
        QVERIFY(RepeatingStore::save(data.path(), sample(QStringLiteral("two"))));
        QVERIFY(RepeatingStore::remove(data.path(), QStringLiteral("one")));
        // Removing an item that is not there counts as a failure, so the caller can tell the two
        // cases apart.
        QVERIFY(!RepeatingStore::remove(data.path(), QStringLiteral("one")));
        QCOMPARE(QDir(RepeatingStore::folder(data.path())).entryList(QDir::Files), QStringList{QStringLiteral("two.ics")});
    }

    // A calendar program that reads such folders (vdir) shows the same occurrences on the same
    // days at the same times.
    void khalListsTheSameOccurrences()
    {
        // A missing khal fails the test instead of skipping it, so the comparison cannot drop out
        // unnoticed.
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/khal")), "khal is missing: scripts/setup --test installs it");
        QTemporaryDir data;
        RepeatingItem moved = sample(QStringLiteral("moved"), QStringLiteral("Plants"));
        moved.skip(QStringLiteral("20260305T074500"));
        QString error;
        QVERIFY(moved.move(QStringLiteral("20260316T074500"), QDate(2026, 3, 17), QTime(20, 0), &error));
        QVERIFY(RepeatingStore::save(data.path(), moved));
        // The UID doubles as the message, so each line in the two lists shows which series it
        // belongs to. As in any helper, a failed check returns only from the lambda.
        auto add = [&](const char *uid, QDate first, QTime time, RepeatRule rule, const QString &zone) {
            const auto item = RepeatingItem::create({QString::fromLatin1(uid), QString::fromLatin1(uid), first, time, zone, rule, {}},
                                                    &error);
            QVERIFY2(item, qPrintable(error));
            QVERIFY(RepeatingStore::save(data.path(), *item));
        };
        RepeatRule lastFriday;
        lastFriday.frequency = RepeatRule::Frequency::Monthly;
        lastFriday.weekdays = {5};
        // Counted from the end of the month: the last Friday, which is the fourth in some months
        // and the fifth in others.
        lastFriday.weekdayOrdinal = -1;
        add("lastfriday", QDate(2026, 1, 1), QTime(16, 0), lastFriday, QString());
        RepeatRule fortnightly;
        fortnightly.frequency = RepeatRule::Frequency::Weekly;
        fortnightly.weekdays = {7};
        fortnightly.interval = 2;
        // Sunday 21:00 in New York is 02:00 on Monday in UTC in winter and 01:00 in summer, so
        // converting the zone can change the day as well as the hour.
        add("newyork", QDate(2026, 1, 1), QTime(21, 0), fortnightly, QStringLiteral("America/New_York"));
        RepeatRule thirtyFirst;
        thirtyFirst.frequency = RepeatRule::Frequency::Monthly;
        // Months with fewer than 31 days have no such day, and both programs must pass over them
        // in the same way.
        thirtyFirst.monthDay = 31;
        thirtyFirst.count = 5;
        add("thirtyfirst", QDate(2026, 1, 1), QTime(6, 15), thirtyFirst, QStringLiteral("UTC"));

        const QDate first(2026, 1, 1);
        const QDate last(2026, 12, 31);
        QStringList ours;
        // Built from the files and not from the items in memory, so that both programs work from
        // the same input.
        const SeriesAgenda agenda(RepeatingStore::load(data.path()).items);
        // The end is the start of the following day, so that all of 31 December is included.
        for (const Occurrence &occurrence : agenda.occurrences(first.startOfDay(), last.addDays(1).startOfDay()))
            ours.append(occurrence.start.toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + occurrence.message);
        // Without a lower bound, two empty lists would compare equal and the test would prove
        // nothing.
        QVERIFY(ours.size() > 60);

        // khal is given the system's zone by name, so that its times are in the same zone as ours.
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        QFile config(data.filePath(QStringLiteral("khal.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // QString::arg replaces only a percent sign followed by a digit, so %H, %M and the other
        // time formats reach khal untouched. All three values go in with one call, so a percent
        // sign in a path is not taken for a place marker.
        config.write(QStringLiteral("[calendars]\n[[repeating]]\npath = %1\n"
                                    "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                    "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                    "local_timezone = %2\ndefault_timezone = %2\n[sqlite]\npath = %3\n")
                         .arg(RepeatingStore::folder(data.path()), zone, data.filePath(QStringLiteral("khal.db")))
                         .toUtf8());
        // Writes out what is still buffered; khal opens the file by name.
        config.close();
        QProcess khal;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these pointing into the temporary folder, the user's own khal settings and cache
        // can neither affect the result nor be changed by it.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(name), data.path());
        khal.setProcessEnvironment(environment);
        // The format gives lines like ours, date, time and title. The empty day format keeps
        // khal's day headings out of the list, and blank lines are dropped when the output is
        // split.
        khal.start(QStringLiteral("/usr/bin/khal"), {QStringLiteral("-c"), config.fileName(), QStringLiteral("list"),
                                                     QStringLiteral("--day-format"), QString(), QStringLiteral("--format"),
                                                     QStringLiteral("{start} {title}"), first.toString(Qt::ISODate),
                                                     last.toString(Qt::ISODate)});
        QVERIFY(khal.waitForFinished(60000));
        QVERIFY2(khal.exitCode() == 0, khal.readAllStandardError().constData());
        const QStringList theirsRead = QString::fromUtf8(khal.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Occurrences at the same time may come in a different order from each program, so both
        // lists are sorted. Duplicates stay, so an occurrence listed twice by one side still
        // shows.
        std::sort(ours.begin(), ours.end());
        QStringList theirs = theirsRead;
        std::sort(theirs.begin(), theirs.end());
        QCOMPARE(ours, theirs);
    }

    // Purge works on the data folder's dated files by name; the folder of repeating items, even
    // with a file named like an old dated one inside, is none of its business.
    void purgeLeavesTheFolderAlone()
    {
        QTemporaryDir data;
        QVERIFY(RepeatingStore::save(data.path(), sample(QStringLiteral("kept"))));
        const QString folder = RepeatingStore::folder(data.path());
        // The same name is planted in both places: the one inside the folder must stay, and the
        // one beside it must go, which shows that the purge really ran.
        write(QDir(folder).filePath(QStringLiteral("19990101.pdt")), "\"09:00\",\"x\"\r\n");
        write(data.filePath(QStringLiteral("19990101.pdt")), "\"09:00\",\"x\"\r\n");
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // The cut-off lies after the item's last possible day, 31 December 2027, so even an item
        // that is wholly in the past is kept.
        const Purge::Result result = Purge::purgeBefore(data.path(), QDate(2030, 1, 1));
        QCOMPARE(result.deleted, QStringList{QStringLiteral("19990101.pdt")});
        QVERIFY(QFileInfo(folder).isDir());
        // The listing was taken before the purge and includes hidden entries, so anything added or
        // removed in the folder would show.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(RepeatingStore::load(data.path()).items.size(), 1);
    }
};

VANTLE_TEST_MAIN(TestRepeatingStore)
#include "tst_repeatingstore.moc"
