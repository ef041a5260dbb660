/*
 * Checks how ResLoader fills numbered placeholders in a text and how it raises an error.
 * RaiseUserError takes an error number and its parameters and throws a CalendarError whose
 * description is the filled-in message.
 */
#include "calendarerror.h"
#include "resloader.h"
#include "testsupport.h"

class tst_ResLoader : public QObject
{
    Q_OBJECT

private slots:
    void replacePlaceholders_data();
    void replacePlaceholders();
    void raiseUserError_data();
    void raiseUserError();
};

void tst_ResLoader::replacePlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    const QStringList month{"Month", "1", "12"};
    QTest::newRow("one placeholder each") << "%1 from %2 to %3" << month << "Month from 1 to 12";
    // The digit picks the parameter, not the position in the text: %3 takes "12" although it
    // stands first.
    QTest::newRow("placeholders out of order") << "%3 > %1 < %2" << month << "12 > Month < 1";
    QTest::newRow("no placeholders") << "Nothing to fill in." << month << "Nothing to fill in.";
    // Each parameter replaces just the first place where its number occurs; the second %1 stays.
    QTest::newRow("first of two only") << "%1 and %1" << month << "Month and %1";
    // The parameters are put in one after the other. %1 becomes "%2", which gives "%2 and %2", and
    // then "x" replaces the first %2, the inserted one.
    QTest::newRow("insertion searched by later ones") << "%1 and %2" << QStringList{"%2", "x"} << "x and %2";
    QTest::newRow("more placeholders than params") << "%1 %2" << QStringList{"a"} << "a %2";
    // Read as %1 followed by a 0, so a tenth parameter cannot be reached.
    QTest::newRow("one digit only") << "%10" << QStringList{"a"} << "a0";
    QTest::newRow("percent without digit") << "100% %1" << QStringList{"a"} << "100% a";
    QTest::newRow("empty text") << "" << month << "";
}

void tst_ResLoader::replacePlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QCOMPARE(ResLoader::ReplacePlaceholders(text, params), expected);
}

void tst_ResLoader::raiseUserError_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");

    QTest::newRow("out of range") << int(CalendarError::ErrorValueOutOfRange)
                                  << QStringList{"StartOfWeek", "0", "7"}
                                  << "The value of StartOfWeek must lie between 0 and 7.";
    QTest::newRow("refused") << int(CalendarError::ErrorValueChangeRefused) << QStringList{"Value"}
                             << "The container does not allow Value to change now.";
    // The number has no message, so the description is empty, but the error is still thrown with
    // that number.
    QTest::newRow("number outside the table") << int(0x80040063u) << QStringList{"x"} << "";
}

void tst_ResLoader::raiseUserError()
{
    QFETCH(int, error);
    QFETCH(QStringList, params);
    QFETCH(QString, description);

    try {
        ResLoader().RaiseUserError(error, params);
        // Reached only if the call does not throw, which would otherwise pass unnoticed.
        QFAIL("returned");
    } catch (const CalendarError &e) {
        QCOMPARE(e.number(), error);
        QCOMPARE(e.source(), QStringLiteral("TavoCalendar"));
        QCOMPARE(e.description(), description);
        QCOMPARE(QString::fromUtf8(e.what()), description);
    }
}

VANTLE_TEST_MAIN(tst_ResLoader)
#include "tst_resloader.moc"
