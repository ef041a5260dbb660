/*
 * Checks the rows of a day without any widget: how sortRowsByTime orders them and which item files
 * readDayRows reads for a date. The sorting table goes from text to rows and back through rowsFrom
 * and textsFrom, so a failure prints readable rows. The reading tests write item files to a
 * temporary folder and read them through the DayFiles of a date.
 */
#include "dayrow.h"
#include "itemfile.h"
#include "testsupport.h"

#include <QTemporaryDir>

namespace {

// "kind time message" per row, for tables.
std::vector<DayRow> rowsFrom(const QStringList &texts)
{
    std::vector<DayRow> rows;
    for (const QString &text : texts) {
        // Empty parts are kept, so "0||U2" gives a row with an empty time. A text needs two bars,
        // and a bar within the message would cut it short.
        const QStringList parts = text.split('|');
        rows.push_back(DayRow{ItemKind(parts[0].toInt()), parts[1], parts[2]});
    }
    return rows;
}

QStringList textsFrom(const std::vector<DayRow> &rows)
{
    QStringList texts;
    for (const DayRow &row : rows)
        texts << QString::number(row.kind) + '|' + row.time + '|' + row.message;
    return texts;
}

} // namespace

class tst_DayRow : public QObject
{
    Q_OBJECT

private slots:
    void sort_data();
    void sort();
    void readOrderBeforeSort();
    void visibility_data();
    void visibility();
};

void tst_DayRow::sort_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("one row") << QStringList{"1|25:00|x"} << QStringList{"1|25:00|x"};
    // A and B have the same time but end up reversed: C changes places with A, which lands behind
    // B. A stable sort would give C, A, B, so it cannot stand in for this one.
    QTest::newRow("equal times exchanged only through others")
        << QStringList{"0|10:00|A", "0|10:00|B", "0|09:00|C"}
        << QStringList{"0|09:00|C", "0|10:00|B", "0|10:00|A"};
    QTest::newRow("three times") << QStringList{"0|10:00|a", "0|08:00|b", "0|09:00|c"}
                                 << QStringList{"0|08:00|b", "0|09:00|c", "0|10:00|a"};
    QTest::newRow("kind moves with its row") << QStringList{"3|23:00|y", "1|06:00|w", "2|12:00|m"}
                                             << QStringList{"1|06:00|w", "2|12:00|m", "3|23:00|y"};
    // Compared as clock times, X and Z are equal and keep their order; compared as text, 9:05
    // would go behind 09:05 and X would come last.
    QTest::newRow("9:05 and 09:05 are the same time")
        << QStringList{"0|9:05|X", "0|09:04|Y", "0|09:05|Z"}
        << QStringList{"0|09:04|Y", "0|9:05|X", "0|09:05|Z"};
    // An empty time, 25:00 and x all count as unreadable. They end as U2, U3, U1, which is not the
    // order they came in.
    QTest::newRow("unreadable times after readable ones")
        << QStringList{"0|x|U1", "0|08:00|R1", "0||U2", "0|25:00|U3", "0|07:00|R2"}
        << QStringList{"0|07:00|R2", "0|08:00|R1", "0||U2", "0|25:00|U3", "0|x|U1"};
    QTest::newRow("already sorted stays") << QStringList{"0|00:00|a", "0|12:00|b", "0|23:59|c"}
                                          << QStringList{"0|00:00|a", "0|12:00|b", "0|23:59|c"};
}

void tst_DayRow::sort()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, sorted);

    std::vector<DayRow> list = rowsFrom(rows);
    sortRowsByTime(list);
    QCOMPARE(textsFrom(list), sorted);
}

void tst_DayRow::readOrderBeforeSort()
{
    QTemporaryDir dir;
    const DayFiles files(QDate(2001, 3, 5));
    // Appended in reverse kind order, so the reading order is the files', not the writing's.
    for (int kind = Yearly; kind >= Daily; --kind) {
        // The later time is stored first in each file, so any sorting done while reading would
        // show.
        AppendItem(dir.path(), files[ItemKind(kind)], "12:00", QString("%1 first").arg(kind));
        AppendItem(dir.path(), files[ItemKind(kind)], "01:00", QString("%1 second").arg(kind));
    }
    // 5 March 2001 is a Monday, so this file must not add a row.
    AppendItem(dir.path(), "Tuesdays.pdt", "02:00", "another day");

    QCOMPARE(textsFrom(readDayRows(dir.path(), files)),
             (QStringList{"0|12:00|0 first", "0|01:00|0 second", "1|12:00|1 first", "1|01:00|1 second",
                          "2|12:00|2 first", "2|01:00|2 second", "3|12:00|3 first", "3|01:00|3 second"}));
    // None of the files for this Wednesday exists, and missing files simply give no rows.
    QVERIFY(readDayRows(dir.path(), DayFiles(QDate(2001, 3, 7))).empty());
}

void tst_DayRow::visibility_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QList<QDate>>("shown");

    QTest::newRow("dated: that day only") << "20010305.pdt" << QDate(2000, 1, 1) << QDate(2002, 12, 31)
        << QList<QDate>{QDate(2001, 3, 5)};
    // 1 January 2001 is a Monday, and the range ends on a Sunday, the day before the sixth Monday,
    // which leaves five dates.
    QTest::newRow("weekly: every Monday") << "Mondays.pdt" << QDate(2001, 1, 1) << QDate(2001, 2, 4)
        << QList<QDate>{QDate(2001, 1, 1), QDate(2001, 1, 8), QDate(2001, 1, 15), QDate(2001, 1, 22),
                        QDate(2001, 1, 29)};
    QTest::newRow("monthly day 31: never in shorter months") << "Day_31.pdt" << QDate(2001, 1, 1)
        << QDate(2001, 12, 31)
        << QList<QDate>{QDate(2001, 1, 31), QDate(2001, 3, 31), QDate(2001, 5, 31), QDate(2001, 7, 31),
                        QDate(2001, 8, 31), QDate(2001, 10, 31), QDate(2001, 12, 31)};
    // The range holds two leap years, 2000 and 2004; the other four years must give nothing.
    QTest::newRow("yearly 29 February: leap years only") << "Yly_0229.pdt" << QDate(1999, 1, 1)
        << QDate(2004, 12, 31) << QList<QDate>{QDate(2000, 2, 29), QDate(2004, 2, 29)};
}

void tst_DayRow::visibility()
{
    QFETCH(QString, fileName);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QList<QDate>, shown);

    QTemporaryDir dir;
    AppendItem(dir.path(), fileName, "09:00", "x");
    QList<QDate> found;
    // Asks for every date of the range, both ends included; the one file written shows on a date
    // only if that date's DayFiles name it.
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        if (!readDayRows(dir.path(), DayFiles(date)).empty())
            found << date;
    }
    QCOMPARE(found, shown);
}

VANTLE_TEST_MAIN(tst_DayRow)
#include "tst_dayrow.moc"
