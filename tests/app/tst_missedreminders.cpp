/*
 * Checks which filed reminders a search between two moments reports as missed. One test gives
 * MissedReminders::find a day list held in memory, the other the same search over real files read
 * by TodayItems. Both compare the formatted result as a whole, so order counts as well as content.
 * The rule under test: a reminder counts when it is due after the first moment and no later than
 * the second.
 */
#include "missedreminders.h"
#include "reminderdaylist.h"
#include "testsupport.h"
#include "todayitems.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rows by date, in the order filed.
class Days : public ReminderDayList
{
public:
    QMap<QDate, QList<QPair<QString, QString>>> files;
    // Repeated loads of a date are noted too, so the size check in between() limits lookups, not
    // just dates. Seven days from midday to midday touch eight dates, 4 to 11 June in the week
    // row, hence the + 1 there.
    QList<QDate> loads;
    QList<QPair<QString, QString>> rows;

    void loadDay(const QDate &date) override
    {
        loads << date;
        rows = files.value(date);
    }
    int rowCount() const override { return int(rows.size()); }
    QString rowTime(int row) const override { return rows.at(row - 1).first; }
    QString rowMessage(int row) const override { return rows.at(row - 1).second; }
};

QStringList shown(const std::vector<MissedReminder> &found)
{
    QStringList result;
    for (const MissedReminder &item : found)
        result << item.due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + item.message;
    return result;
}

} // namespace

class tst_MissedReminders : public QObject
{
    Q_OBJECT

private slots:
    void between_data();
    void between();
    void readsEveryKindOfFileOfPastDates();
};

void tst_MissedReminders::between_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("items"); // "yyyy-MM-dd time|message"
    QTest::addColumn<QStringList>("missed");

    // With the end at 11 June 12:00, seven days back is 4 June 12:00. That moment itself is
    // outside the range, so the item at 12:00 is left out and the one at 12:01 is the first
    // reported.
    const QStringList week{"2030-06-03 12:00|Mon", "2030-06-04 12:00|Tue, a week before",
                           "2030-06-04 12:01|Tue", "2030-06-10 11:00|Mon next", "2030-06-10 13:00|Mon next, later",
                           "2030-06-11 09:00|Tue next"};

    QTest::newRow("after the record, up to now, oldest first")
        << "2030-06-12 09:00:00" << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 08:59|Before", "2030-06-12 09:30|Half past", "2030-06-12 09:45|Quarter to",
                       "2030-06-12 10:01|Ahead"}
        << QStringList{"2030-06-12 09:30:00 Half past", "2030-06-12 09:45:00 Quarter to"};
    // 09:30 equals the start and is left out; 10:00:00 lies before 10:00:30 and is in, although
    // now is already half a minute past it.
    QTest::newRow("the recorded minute was announced; now's minute has come")
        << "2030-06-12 09:30:00" << "2030-06-12 10:00:30"
        << QStringList{"2030-06-12 09:30|Announced", "2030-06-12 10:00|Now"}
        << QStringList{"2030-06-12 10:00:00 Now"};
    QTest::newRow("recorded a moment before the minute")
        << "2030-06-12 09:29:59" << "2030-06-12 09:30:00" << QStringList{"2030-06-12 09:30|On the dot"}
        << QStringList{"2030-06-12 09:30:00 On the dot"};
    // B is filed before A in the same minute and must stay first, which sorting by message would
    // upset.
    QTest::newRow("across days, same minute in the list's order")
        << "2030-06-11 22:00:00" << "2030-06-12 07:00:00"
        << QStringList{"2030-06-11 21:00|Done", "2030-06-11 23:00|B", "2030-06-11 23:00|A", "2030-06-12 06:00|Early"}
        << QStringList{"2030-06-11 23:00:00 B", "2030-06-11 23:00:00 A", "2030-06-12 06:00:00 Early"};
    QTest::newRow("no more than seven days back")
        << "2030-05-01 00:00:00" << "2030-06-11 12:00:00" << week
        << QStringList{"2030-06-04 12:01:00 Tue", "2030-06-10 11:00:00 Mon next", "2030-06-10 13:00:00 Mon next, later",
                       "2030-06-11 09:00:00 Tue next"};
    QTest::newRow("unreadable times passed over")
        << "2030-06-12 09:00:00" << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 junk|Bad", "2030-06-12 |Empty", "2030-06-12 09:15|Good"}
        << QStringList{"2030-06-12 09:15:00 Good"};
    QTest::newRow("record ahead of now") << "2030-06-12 11:00:00" << "2030-06-12 10:00:00"
                                         << QStringList{"2030-06-12 10:30|Between"} << QStringList{};
    QTest::newRow("record is now") << "2030-06-12 10:00:00" << "2030-06-12 10:00:00"
                                   << QStringList{"2030-06-12 10:00|Now"} << QStringList{};
}

void tst_MissedReminders::between()
{
    QFETCH(QString, since);
    QFETCH(QString, until);
    QFETCH(QStringList, items);
    QFETCH(QStringList, missed);

    Days days;
    for (const QString &entry : items) {
        // The date is the first ten characters and the time starts at 11. In "2030-06-12 |Empty"
        // the bar is at 11 too, so the time has length 0 and the row is filed with an empty time.
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        const QDate date = QDate::fromString(entry.left(10), Qt::ISODate);
        days.files[date].append({entry.mid(11, bar - 11), entry.mid(bar + 1)});
    }
    QCOMPARE(shown(MissedReminders::find(at(since), at(until), days)), missed);
    // Never more than the days in between, and each once.
    QVERIFY(days.loads.size() <= MissedReminders::MaxDaysBack + 1);
}

void tst_MissedReminders::readsEveryKindOfFileOfPastDates()
{
    // Wednesday 12 June 2030, and the day before.
    QTemporaryDir dir;
    const QList<QPair<QString, QByteArray>> files{
        {"20300611.pdt", "\"23:30\",\"Dated, the evening before\"\r\n"},
        {"Tuesdays.pdt", "\"21:00\",\"Weekly, before the record\"\r\n\"22:30\",\"Weekly\"\r\n"},
        {"Day_12.pdt", "\"07:00\",\"Monthly\"\r\n"},
        {"Yly_0612.pdt", "\"06:00\",\"Yearly\"\r\n\"12:00\",\"Yearly, ahead\"\r\n"},
    };
    for (const auto &[name, data] : files) {
        // The file closes when it goes out of scope at the end of each turn, which flushes the
        // data before TodayItems reads the folder.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    TodayItems days(dir.path());
    // Items from different files of one day come out by time: Weekly at 22:30 before the dated
    // 23:30, Yearly at 06:00 before Monthly at 07:00.
    QCOMPARE(shown(MissedReminders::find(at("2030-06-11 22:00:00"), at("2030-06-12 08:00:00"), days)),
             (QStringList{"2030-06-11 22:30:00 Weekly", "2030-06-11 23:30:00 Dated, the evening before",
                          "2030-06-12 06:00:00 Yearly", "2030-06-12 07:00:00 Monthly"}));
}

VANTLE_TEST_MAIN(tst_MissedReminders)
#include "tst_missedreminders.moc"
