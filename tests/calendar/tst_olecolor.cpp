/*
 * Checks the translation of OLE colour numbers into RGB values, and the conversion to and from
 * QColor. Before a test runs, init() installs an application palette in which each role it sets
 * has a colour of its own, so a system index mapped to the wrong role gives a wrong number;
 * cleanup() puts the former palette back. The expected values in the table are worked out from
 * that palette, so the two must be changed together.
 */
#include "olecolor.h"
#include "testsupport.h"

#include <QPalette>

class tst_OleColor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void translate_data();
    void translate();
    void unknownSystemIndexIsBlack();
    void roundTripThroughQColor();

private:
    QPalette m_saved;
};

void tst_OleColor::init()
{
    m_saved = QGuiApplication::palette();
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    // Unequal channels reveal a swapped byte order: red is the low byte, so (255, 255, 254) is
    // expected as 0x00FEFFFF.
    palette.setColor(QPalette::Light, QColor(255, 255, 254));
    palette.setColor(QPalette::Dark, QColor(128, 127, 126));
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::WindowText, QColor(4, 5, 6));
    palette.setColor(QPalette::ButtonText, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 20, 30));
    palette.setColor(QPalette::Shadow, QColor(40, 50, 60));
    QGuiApplication::setPalette(palette);
}

void tst_OleColor::cleanup()
{
    QGuiApplication::setPalette(m_saved);
}

void tst_OleColor::translate_data()
{
    QTest::addColumn<quint32>("ole");
    QTest::addColumn<quint32>("rgb");

    QTest::newRow("black") << 0u << 0u;
    QTest::newRow("red is the low byte") << 0x000000FFu << 0x000000FFu;
    QTest::newRow("blue is the third byte") << 0x00FF0000u << 0x00FF0000u;
    QTest::newRow("palette flag dropped") << 0x02123456u << 0x00123456u;
    QTest::newRow("button face") << 0x8000000Fu << 0x00C0C0C0u;
    QTest::newRow("button highlight") << 0x80000014u << 0x00FEFFFFu;
    QTest::newRow("button shadow") << 0x80000010u << 0x007E7F80u;
    QTest::newRow("window") << 0x80000005u << 0x00030201u;
    QTest::newRow("window text") << 0x80000008u << 0x00060504u;
    QTest::newRow("button text") << 0x80000012u << 0x00090807u;
    QTest::newRow("highlight") << 0x8000000Du << 0x001E140Au;
    QTest::newRow("3-D dark shadow") << 0x80000015u << 0x003C3228u;
}

void tst_OleColor::translate()
{
    QFETCH(quint32, ole);
    QFETCH(quint32, rgb);
    QCOMPARE(OleTranslateColor(ole), rgb);
}

void tst_OleColor::unknownSystemIndexIsBlack()
{
    QCOMPARE(GetSysColor(25), 0u);
    QCOMPARE(GetSysColor(200), 0u);
    QCOMPARE(GetSysColor(-1), 0u);
    // The high bit marks a system index, here 255, so the result is black and not the plain colour
    // 0x000000FF.
    QCOMPARE(OleTranslateColor(0x800000FFu), 0u);
}

void tst_OleColor::roundTripThroughQColor()
{
    const QColor colour = colorFromRgb(0x00336699u);
    QCOMPARE(colour, QColor(0x99, 0x66, 0x33));
    QCOMPARE(rgbFromColor(colour), 0x00336699u);
    // Index 15 with the high bit set gives 0x8000000F, the value translate() uses for the button
    // face.
    QCOMPARE(SysColor::systemColor(SysColor::COLOR_BTNFACE), 0x8000000Fu);
}

VANTLE_TEST_MAIN(tst_OleColor)
#include "tst_olecolor.moc"
