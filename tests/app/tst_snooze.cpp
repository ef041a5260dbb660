#include "dayfiles.h"
#include "filelayer.h"
#include "itemfile.h"
#include "snooze.h"
#include "refusingfilelayer.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <cerrno>

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
}

} // namespace

class tst_Snooze : public QObject
{
    Q_OBJECT

private slots:
    void comesBack_data();
    void comesBack();
    void storesOneOffItems_data();
    void storesOneOffItems();
    void refusedWriteKeepsTheRest();
};

void tst_Snooze::comesBack_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QDateTime>("back");

    QTest::newRow("on the minute") << at("2030-06-12T10:00:00.000") << 5 << at("2030-06-12T10:05:00.000");
    QTest::newRow("seconds round up") << at("2030-06-12T10:00:03.000") << 5 << at("2030-06-12T10:06:00.000");
    QTest::newRow("a millisecond rounds up") << at("2030-06-12T10:00:00.001") << 10 << at("2030-06-12T10:11:00.000");
    QTest::newRow("an hour") << at("2030-06-12T10:59:59.999") << 60 << at("2030-06-12T12:00:00.000");
    QTest::newRow("midnight itself is the next day") << at("2030-06-12T23:55:00.000") << 5 << at("2030-06-13T00:00:00.000");
    QTest::newRow("past midnight") << at("2030-06-12T23:58:30.000") << 5 << at("2030-06-13T00:04:00.000");
    QTest::newRow("past the year's end") << at("2030-12-31T23:45:10.000") << 30 << at("2031-01-01T00:16:00.000");
}

void tst_Snooze::comesBack()
{
    QFETCH(QDateTime, now);
    QFETCH(int, minutes);
    QFETCH(QDateTime, back);
    QCOMPARE(Snooze::comesBack(now, minutes), back);
}

void tst_Snooze::storesOneOffItems_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("time");

    QTest::newRow("same day") << at("2030-06-12T10:00:03.000") << QDate(2030, 6, 12) << "10:06";
    QTest::newRow("next day's file") << at("2030-06-12T23:58:30.000") << QDate(2030, 6, 13) << "00:04";
}

// The records go after those the file holds, one per message, in the dated file of the day
// they come back: the file the day list and the scheduler read for that date.
void tst_Snooze::storesOneOffItems()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, date);
    QFETCH(QString, time);

    QTemporaryDir dir;
    const QString file = DayFiles(date)[Daily];
    QVERIFY(AppendItem(dir.path(), file, "08:00", "Already there"));

    const QStringList messages{"Call \"Ann\"", "Call Ann", "Call Ann"};
    const Snooze::Result stored = Snooze::store(dir.path(), now, 5, messages);
    QVERIFY(stored.result);
    QVERIFY(stored.notStored.isEmpty());
    QCOMPARE(stored.date, date);
    QCOMPARE(stored.fileName, file);
    QCOMPARE(stored.time, time);
    // A straight quote (from a file written by hand) would end the field: typographic ones.
    const QList<Item> expected{{"08:00", "Already there"},
                               {time, QString::fromUtf8("Call \u201CAnn\u201D")},
                               {time, messages[1]},
                               {time, messages[2]}};
    QCOMPARE(ReadItems(dir.path(), file), expected);
    // Nothing in the day it was snoozed on, when that is another.
    if (date != now.date())
        QVERIFY(ReadItems(dir.path(), DayFiles(now.date())[Daily]).isEmpty());
}

// A refused write stops the snooze: what was stored stays stored, the rest is handed back, and
// the file holds no half record.
void tst_Snooze::refusedWriteKeepsTheRest()
{
    QTemporaryDir dir;
    RefuseAfter layer(1);
    const FileLayer::Scope scope(layer);
    const Snooze::Result stored =
        Snooze::store(dir.path(), at("2030-06-12T10:00:00.000"), 15, {"One", "Two", "Three"});
    QVERIFY(!stored.result);
    QCOMPARE(stored.result.error(), ENOSPC);
    QCOMPARE(stored.notStored, QStringList({"Two", "Three"}));
    QCOMPARE(ReadItems(dir.path(), stored.fileName), QList<Item>({{"10:15", "One"}}));
}

VANTLE_TEST_MAIN(tst_Snooze)
#include "tst_snooze.moc"
