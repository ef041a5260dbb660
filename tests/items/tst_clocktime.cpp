/*
 * Checks the reading of typed clock times, driven by a table that pairs a text with the HH:MM form
 * ClockTime::normalise must give, or with an empty string where it must give no value. read() runs
 * once per row, picks its checks by that empty string, and feeds an accepted result back in to
 * show that it no longer changes.
 */
#include "clocktime.h"
#include "testsupport.h"

class tst_ClockTime : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void tst_ClockTime::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised"); // empty: does not read

    QTest::newRow("H:MM") << "9:30" << "09:30";
    QTest::newRow("HH:MM") << "21:45" << "21:45";
    QTest::newRow("midnight") << "00:00" << "00:00";
    QTest::newRow("last minute") << "23:59" << "23:59";
    QTest::newRow("seconds dropped") << "10:15:59" << "10:15";
    QTest::newRow("P") << "9:30P" << "21:30";
    QTest::newRow("PM with blank") << "9:30 pm" << "21:30";
    // The letter works the other way round at 12: 12:05A drops to 00:05 and 12:05P stays at 12,
    // whereas 9:30P gains twelve hours.
    QTest::newRow("12 A is midnight") << "12:05A" << "00:05";
    QTest::newRow("12 P is noon") << "12:05P" << "12:05";
    QTest::newRow("AM") << "7:00AM" << "07:00";
    QTest::newRow("blanks around") << " 8:00 " << "08:00";
    QTest::newRow("24:00") << "24:00" << "";
    QTest::newRow("25:00") << "25:00" << "";
    QTest::newRow("12:60") << "12:60" << "";
    QTest::newRow("13 with P") << "13:00P" << "";
    QTest::newRow("one minute digit") << "9:5" << "";
    QTest::newRow("no colon") << "930" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letters") << "ab:cd" << "";
    QTest::newRow("three hour digits") << "009:30" << "";
    QTest::newRow("trailing junk") << "09:30x" << "";
    // Seconds are dropped but still range-checked: 10:15:59 reads, 09:30:60 does not.
    QTest::newRow("bad seconds") << "09:30:60" << "";
    QTest::newRow("minus") << "-1:30" << "";
}

void tst_ClockTime::read()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);

    const auto result = ClockTime::normalise(text);
    if (normalised.isEmpty()) {
        // value_or supplies a text even without a result, so building the message never
        // dereferences a missing value.
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, normalised);
        QCOMPARE(ClockTime::normalise(*result), result); // stable once normalised
    }
}

VANTLE_TEST_MAIN(tst_ClockTime)
#include "tst_clocktime.moc"
