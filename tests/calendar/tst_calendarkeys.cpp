/*
 * Checks which date a key press leads to, and how Qt keys and modifiers translate into the codes
 * that calculation takes. The date test is table driven: dateAfterKey_data fills the rows and Qt
 * Test runs dateAfterKey once per row, fetching the columns by name. An invalid date in the
 * expected column stands for an empty result. The translation has its own test with direct
 * comparisons, so the table hands over key codes and masks without going through Qt's enums.
 */
#include "calendarkeys.h"
#include "testsupport.h"

using namespace CalendarKeys;

class tst_CalendarKeys : public QObject
{
    Q_OBJECT

private slots:
    void dateAfterKey_data();
    void dateAfterKey();
    void fromQt();
};

void tst_CalendarKeys::dateAfterKey_data()
{
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QDate>("expected"); // invalid: no new date

    // Qt Test matches the type of a value against its column, so the masks are held as plain ints
    // to fit the int column.
    const int shift = ShiftMask;
    const int ctrl = CtrlMask;
    const int alt = AltMask;

    QTest::newRow("Left: the day before") << QDate(2000, 3, 1) << KeyLeft << 0 << QDate(2000, 2, 29);
    QTest::newRow("Right: the next day") << QDate(1999, 12, 31) << KeyRight << 0 << QDate(2000, 1, 1);
    // A month step takes the last day of the target month when the day does not exist there: 31
    // January 2000 becomes 29 February.
    QTest::newRow("Shift+Right into a shorter month") << QDate(2000, 1, 31) << KeyRight << shift << QDate(2000, 2, 29);
    QTest::newRow("Shift+Left a month") << QDate(2001, 3, 31) << KeyLeft << shift << QDate(2001, 2, 28);
    QTest::newRow("Ctrl+Left from 29 Feb") << QDate(2000, 2, 29) << KeyLeft << ctrl << QDate(1999, 2, 28);
    QTest::newRow("Ctrl+Right a year") << QDate(2000, 6, 15) << KeyRight << ctrl << QDate(2001, 6, 15);
    // With Shift and Ctrl together the month step wins; a year step would give 31 January 2001
    // here.
    QTest::newRow("Shift+Ctrl+Right steps a month") << QDate(2000, 1, 31) << KeyRight << (shift | ctrl) << QDate(2000, 2, 29);
    QTest::newRow("Shift+Ctrl+Left steps a month") << QDate(2000, 3, 15) << KeyLeft << (shift | ctrl) << QDate(2000, 2, 15);
    QTest::newRow("Alt+Left one day") << QDate(2000, 3, 1) << KeyLeft << alt << QDate(2000, 2, 29);
    QTest::newRow("Alt+Ctrl+Right a year") << QDate(2000, 3, 1) << KeyRight << (alt | ctrl) << QDate(2001, 3, 1);
    QTest::newRow("Up from 1 Mar 1999") << QDate(1999, 3, 1) << KeyUp << 0 << QDate(1999, 2, 22);
    QTest::newRow("Down from 1 Mar 1999") << QDate(1999, 3, 1) << KeyDown << 0 << QDate(1999, 3, 8);
    QTest::newRow("Shift+Ctrl+Up still a week") << QDate(1999, 3, 1) << KeyUp << (shift | ctrl) << QDate(1999, 2, 22);
    QTest::newRow("End in Feb 2001") << QDate(2001, 2, 10) << KeyEnd << 0 << QDate(2001, 2, 28);
    QTest::newRow("End in Feb 2000") << QDate(2000, 2, 10) << KeyEnd << 0 << QDate(2000, 2, 29);
    QTest::newRow("Ctrl+End") << QDate(2001, 2, 10) << KeyEnd << ctrl << QDate(2001, 12, 31);
    QTest::newRow("Ctrl+Home") << QDate(2001, 2, 10) << KeyHome << ctrl << QDate(2001, 1, 1);
    QTest::newRow("Home") << QDate(2001, 2, 10) << KeyHome << 0 << QDate(2001, 2, 1);
    QTest::newRow("Shift+Home ignores Shift") << QDate(2001, 2, 10) << KeyHome << shift << QDate(2001, 2, 1);
    QTest::newRow("other key") << QDate(2001, 2, 10) << 13 << 0 << QDate();
    QTest::newRow("Page Down is not a key here") << QDate(2001, 2, 10) << 34 << 0 << QDate();
    // Dates run from 1 January 100 to 31 December 9999. A step past either end gives no date
    // rather than the nearest limit: 3 January 100 less seven days would fall in year 99.
    QTest::newRow("day before 1 Jan 100") << QDate(100, 1, 1) << KeyLeft << 0 << QDate();
    QTest::newRow("week before 3 Jan 100") << QDate(100, 1, 3) << KeyUp << 0 << QDate();
    QTest::newRow("year after 9999") << QDate(9999, 5, 5) << KeyRight << ctrl << QDate();
    QTest::newRow("month after Dec 9999") << QDate(9999, 12, 1) << KeyRight << shift << QDate();
    QTest::newRow("last day of 9999") << QDate(9999, 12, 30) << KeyRight << 0 << QDate(9999, 12, 31);
    QTest::newRow("first day of 100") << QDate(100, 1, 8) << KeyUp << 0 << QDate(100, 1, 1);
    QTest::newRow("Home in year 100") << QDate(100, 1, 8) << KeyHome << ctrl << QDate(100, 1, 1);
    QTest::newRow("invalid date") << QDate() << KeyRight << 0 << QDate();
}

void tst_CalendarKeys::dateAfterKey()
{
    QFETCH(QDate, selected);
    QFETCH(int, key);
    QFETCH(int, shift);
    QFETCH(QDate, expected);

    const std::optional<QDate> result = CalendarKeys::dateAfterKey(selected, key, shift);
    if (!expected.isValid()) {
        QVERIFY2(!result, qPrintable(result.value_or(QDate()).toString(Qt::ISODate)));
    } else {
        // Must come before the dereference below: a failed QVERIFY leaves the test, so an empty
        // optional is not read.
        QVERIFY(result);
        QCOMPARE(*result, expected);
    }
}

void tst_CalendarKeys::fromQt()
{
    QCOMPARE(keyCodeFromQt(Qt::Key_Left), KeyLeft);
    QCOMPARE(keyCodeFromQt(Qt::Key_Right), KeyRight);
    QCOMPARE(keyCodeFromQt(Qt::Key_Up), KeyUp);
    QCOMPARE(keyCodeFromQt(Qt::Key_Down), KeyDown);
    QCOMPARE(keyCodeFromQt(Qt::Key_Home), KeyHome);
    QCOMPARE(keyCodeFromQt(Qt::Key_End), KeyEnd);
    QCOMPARE(keyCodeFromQt(Qt::Key_PageUp), 0);
    QCOMPARE(shiftFromQt(Qt::ShiftModifier | Qt::ControlModifier), ShiftMask | CtrlMask);
    // A modifier without a mask is dropped, so the keypad flag leaves just the Alt bit.
    QCOMPARE(shiftFromQt(Qt::AltModifier | Qt::KeypadModifier), AltMask);
    QCOMPARE(shiftFromQt(Qt::NoModifier), 0);
}

VANTLE_TEST_MAIN(tst_CalendarKeys)
#include "tst_calendarkeys.moc"
