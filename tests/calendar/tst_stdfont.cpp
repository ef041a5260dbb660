/*
 * Checks StdFont as a plain value: its defaults, how bold and weight depend on each other, its
 * conversion to and from QFont, and its equality. Every test makes its own fonts, so no state
 * passes between them.
 */
#include "stdfont.h"
#include "testsupport.h"

#include <functional>

class tst_StdFont : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void boldAndWeight_data();
    void boldAndWeight();
    void toQFont();
    void fromQFontRoundTrip();
    void equalityCoversEveryAttribute();
};

void tst_StdFont::defaults()
{
    const StdFont font;
    QCOMPARE(font.Name(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.Size(), 8.25);
    QCOMPARE(font.Weight(), short(400));
    QVERIFY(!font.Bold());
    QVERIFY(!font.Italic() && !font.Underline() && !font.Strikethrough());
    QCOMPARE(font.Charset(), short(0));
}

void tst_StdFont::boldAndWeight_data()
{
    QTest::addColumn<short>("weight");
    QTest::addColumn<bool>("bold");

    QTest::newRow("normal") << short(400) << false;
    QTest::newRow("medium") << short(500) << false;
    // The border lies between 599 and 600: weights from 600 up read as bold.
    QTest::newRow("599") << short(599) << false;
    QTest::newRow("semibold") << short(600) << true;
    QTest::newRow("bold") << short(700) << true;
    QTest::newRow("black") << short(900) << true;
}

void tst_StdFont::boldAndWeight()
{
    QFETCH(short, weight);
    QFETCH(bool, bold);

    StdFont font;
    font.setWeight(weight);
    QCOMPARE(font.Weight(), weight);
    QCOMPARE(font.Bold(), bold);

    // setBold does not bring back the earlier weight. A font of 900 goes to 700 with true and to
    // 400 with false.
    font.setBold(true);
    QCOMPARE(font.Weight(), short(700));
    font.setBold(false);
    QCOMPARE(font.Weight(), short(400));
}

void tst_StdFont::toQFont()
{
    StdFont font;
    font.setName(QStringLiteral("Arial"));
    font.setSize(8.25);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikethrough(true);

    const QFont qfont = font.toQFont();
    QCOMPARE(qfont.family(), QStringLiteral("Arial"));
    QCOMPARE(qfont.pointSizeF(), 8.25); // not truncated to 8
    QCOMPARE(qfont.weight(), QFont::Bold);
    QVERIFY(qfont.italic() && qfont.underline() && qfont.strikeOut());

    // Zero size and zero weight name nothing a QFont can use, so the conversion keeps the default
    // point size of QFont and takes the normal weight.
    font.setSize(0);
    font.setWeight(0);
    QCOMPARE(font.toQFont().pointSizeF(), QFont().pointSizeF());
    QCOMPARE(font.toQFont().weight(), QFont::Normal);
}

void tst_StdFont::fromQFontRoundTrip()
{
    QFont qfont(QStringLiteral("Arial"));
    qfont.setPointSizeF(9.75);
    qfont.setWeight(QFont::DemiBold);
    qfont.setItalic(true);

    const auto font = StdFont::fromQFont(qfont);
    QVERIFY(font);
    QCOMPARE(font->Name(), QStringLiteral("Arial"));
    QCOMPARE(font->Size(), 9.75);
    // DemiBold has to arrive as 600, the lowest weight that still counts as bold.
    QCOMPARE(font->Weight(), short(600));
    QVERIFY(font->Bold());
    QVERIFY(font->Italic());
    QCOMPARE(font->toQFont(), qfont);

    QFont pixelFont(QStringLiteral("Arial"));
    // A QFont sized in pixels reports -1 as its point size, so fromQFont cannot simply copy
    // pointSizeF here.
    pixelFont.setPixelSize(16);
    QVERIFY(StdFont::fromQFont(pixelFont)->Size() > 0);
}

void tst_StdFont::equalityCoversEveryAttribute()
{
    const StdFont base;
    QCOMPARE(base, StdFont());
    // Each entry moves one setting away from its default. Weight 500 is still not bold, so that
    // entry passes only if equality looks at the weight itself and not just at Bold().
    const QList<std::function<void(StdFont &)>> changes = {
        [](StdFont &f) { f.setName(QStringLiteral("Arial")); },
        [](StdFont &f) { f.setSize(9); },
        [](StdFont &f) { f.setBold(true); },
        [](StdFont &f) { f.setItalic(true); },
        [](StdFont &f) { f.setUnderline(true); },
        [](StdFont &f) { f.setStrikethrough(true); },
        [](StdFont &f) { f.setWeight(500); },
        [](StdFont &f) { f.setCharset(2); },
    };
    for (const auto &change : changes) {
        // A fresh font for each change, so that one change alone must make the difference.
        StdFont other;
        change(other);
        QVERIFY(!(other == base));
    }
}

VANTLE_TEST_MAIN(tst_StdFont)
#include "tst_stdfont.moc"
