/*
 * Checks how a typed text becomes a number, table row by table row: the text goes into a
 * YearBoxNumber, then value() and rounded() are compared with the row. Reading skips blanks, tabs
 * and line feeds and ends at the first character that cannot continue the number. What was read
 * before that point counts, and nothing read means 0.
 */
#include "testsupport.h"

#include <climits>
#include "yearboxnumber.h"

#include <limits>

class tst_YearBoxNumber : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void tst_YearBoxNumber::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");

    QTest::newRow("year") << "2001" << 2001.0 << 2001;
    QTest::newRow("blanks between digits") << " 2 0 0 1" << 2001.0 << 2001;
    QTest::newRow("tab and line feed") << "\t19\n99" << 1999.0 << 1999;
    QTest::newRow("letters first") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    // Too many digits give infinity instead of an error, and rounded() then stops at the limit of
    // int.
    QTest::newRow("more digits than a double holds") << QString(400, u'9') << qInf() << INT_MAX;
    QTest::newRow("as many, negative") << "-" + QString(400, u'9') << -qInf() << INT_MIN;
    QTest::newRow("too small for a double") << "0." + QString(400, u'0') + "1" << 0.0 << 0;
    QTest::newRow("only blanks") << "   " << 0.0 << 0;
    // Exact halves go to the even neighbour: 1999.5 and 2000.5 both become 2000, and -2.5 becomes
    // -2 while -3.5 becomes -4.
    QTest::newRow("half up to even") << "1999.5" << 1999.5 << 2000;
    QTest::newRow("half down to even") << "2000.5" << 2000.5 << 2000;
    QTest::newRow("above half") << "2000.51" << 2000.51 << 2001;
    QTest::newRow("below half") << "1999.49" << 1999.49 << 1999;
    QTest::newRow("negative") << "-5" << -5.0 << -5;
    QTest::newRow("negative half to even") << "-2.5" << -2.5 << -2;
    QTest::newRow("negative half up") << "-3.5" << -3.5 << -4;
    QTest::newRow("plus sign") << "+12" << 12.0 << 12;
    QTest::newRow("leading zeros") << "0099" << 99.0 << 99;
    QTest::newRow("blank after sign") << "- 7" << -7.0 << -7;
    QTest::newRow("trailing letters") << "12abc" << 12.0 << 12;
    QTest::newRow("second point ends it") << "1.5.3" << 1.5 << 2;
    QTest::newRow("point first") << ".5" << 0.5 << 0;
    QTest::newRow("point last") << "5." << 5.0 << 5;
    QTest::newRow("sign alone") << "-" << 0.0 << 0;
    QTest::newRow("point alone") << "." << 0.0 << 0;
    // The second sign ends the reading before any digit came, so the 5 is not reached.
    QTest::newRow("two signs") << "+-5" << 0.0 << 0;
    QTest::newRow("sign after digits ends it") << "20-01" << 20.0 << 20;
    // An e ends the number like any other letter, leaving 1 and not 1000.
    QTest::newRow("no exponent") << "1e3" << 1.0 << 1;
    QTest::newRow("no hexadecimal") << "&H10" << 0.0 << 0;
    QTest::newRow("comma ends it") << "1,5" << 1.0 << 1;
    // The double holds this value, but an int does not, so only rounded() is cut to the limit.
    QTest::newRow("beyond int") << "99999999999" << 99999999999.0 << std::numeric_limits<int>::max();
    QTest::newRow("below int") << "-99999999999" << -99999999999.0 << std::numeric_limits<int>::min();
}

void tst_YearBoxNumber::read()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, rounded);

    const YearBoxNumber number(text);
    QCOMPARE(number.value(), value);
    QCOMPARE(number.rounded(), rounded);
}

VANTLE_TEST_MAIN(tst_YearBoxNumber)
#include "tst_yearboxnumber.moc"
