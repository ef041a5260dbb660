/*
 * Checks the four file names that a date yields, one per kind from Daily to Yearly. Each data row
 * pairs a date with its expected names, and both ItemFileName and a DayFiles built for that date
 * must return them. Separate tests cover a changed default locale and kinds outside the enum's
 * range.
 */
#include "dayfiles.h"
#include "itemfilename.h"
#include "testsupport.h"

class tst_ItemFileName : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void weekdayFollowsDateNotLocale();
    void kindBeyondYearlyIsYearly();
};

void tst_ItemFileName::names_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("expected"); // Daily, Weekly, Monthly, Yearly

    QTest::newRow("Monday 5 March 2001") << QDate(2001, 3, 5)
        << QStringList{"20010305.pdt", "Mondays.pdt", "Day_5.pdt", "Yly_0305.pdt"};
    QTest::newRow("Tuesday 29 February 2000") << QDate(2000, 2, 29)
        << QStringList{"20000229.pdt", "Tuesdays.pdt", "Day_29.pdt", "Yly_0229.pdt"};
    QTest::newRow("Sunday 21 November 1999") << QDate(1999, 11, 21)
        << QStringList{"19991121.pdt", "Sundays.pdt", "Day_21.pdt", "Yly_1121.pdt"};
    // The year fills four digits, so 999 gives 0999, while the day in Day_ names stays unpadded,
    // as in Day_1.
    QTest::newRow("year 999 zero-padded") << QDate(999, 12, 31)
        << QStringList{"09991231.pdt", "Tuesdays.pdt", "Day_31.pdt", "Yly_1231.pdt"};
    QTest::newRow("Friday 1 January 100") << QDate(100, 1, 1)
        << QStringList{"01000101.pdt", "Fridays.pdt", "Day_1.pdt", "Yly_0101.pdt"};
    QTest::newRow("Friday 31 December 9999") << QDate(9999, 12, 31)
        << QStringList{"99991231.pdt", "Fridays.pdt", "Day_31.pdt", "Yly_1231.pdt"};
}

void tst_ItemFileName::names()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, expected);

    const DayFiles files(date);
    // The kind is also the index into expected, so each row must list its names in enum order.
    for (int kind = Daily; kind <= Yearly; ++kind) {
        QCOMPARE(ItemFileName(ItemKind(kind), date), expected[kind]);
        QCOMPARE(files[ItemKind(kind)], expected[kind]);
    }
}

void tst_ItemFileName::weekdayFollowsDateNotLocale()
{
    // 2 to 8 January 2000 run from Sunday to Saturday. The names are written out here: files
    // already stored carry them, so the code's own table is no reference.
    const QStringList stored{"Sundays.pdt",   "Mondays.pdt", "Tuesdays.pdt", "Wednesdays.pdt",
                             "Thursdays.pdt", "Fridays.pdt", "Saturdays.pdt"};
    // German calls the day Sonntag, so a name taken from the default locale would not match.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // day - 2 puts Sunday at index 0, whereas QDate::dayOfWeek() numbers it 7.
    for (int day = 2; day <= 8; ++day) {
        QCOMPARE(ItemFileName(Weekly, QDate(2000, 1, day)), stored[day - 2]);
        QCOMPARE(WeekdayFileNames[day - 2] + ".pdt", stored[day - 2]);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void tst_ItemFileName::kindBeyondYearlyIsYearly()
{
    // Kinds 7 and -1 lie on either side of the enum, and both must fall back to the yearly name.
    const QDate date(2001, 3, 5);
    QCOMPARE(ItemFileName(ItemKind(7), date), QStringLiteral("Yly_0305.pdt"));
    QCOMPARE(DayFiles(date)[ItemKind(-1)], QStringLiteral("Yly_0305.pdt"));
}

VANTLE_TEST_MAIN(tst_ItemFileName)
#include "tst_itemfilename.moc"
