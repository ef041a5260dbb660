/*
 * Checks LeadingNumber::read against a table of strings. Blanks and tabs are skipped wherever they
 * stand, and reading stops at the first character that cannot continue the number: what was read
 * up to there counts, and with no digit read the result is 0.
 */
#include "leadingnumber.h"
#include "testsupport.h"

class tst_LeadingNumber : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void tst_LeadingNumber::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("year") << "2001" << 2001.0;
    QTest::newRow("blanks around and between") << " 2 0 0 1 " << 2001.0;
    QTest::newRow("tab inside") << "19\t99" << 1999.0;
    QTest::newRow("letters first") << "abc2001" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("trailing letters") << "12ab" << 12.0;
    QTest::newRow("minus") << "-5" << -5.0;
    QTest::newRow("minus then blank") << "- 3" << -3.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("fraction") << "1999.5" << 1999.5;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("point alone") << "." << 0.0;
    // A second sign ends the reading before a digit is reached, so the result is 0 and not -1.
    QTest::newRow("two signs") << "+-1" << 0.0;
    QTest::newRow("leading zeros") << "0099" << 99.0;
}

void tst_LeadingNumber::read()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(LeadingNumber::read(text), number);
}

VANTLE_TEST_MAIN(tst_LeadingNumber)
#include "tst_leadingnumber.moc"
