/*
 * Checks how PropertyBag stores values under keys that ignore case, leaves out a value equal to
 * its default, and turns its contents into lines of text and back. The tests write with
 * WriteProperty and read with ReadProperty, directly or after a pass through toText and fromText.
 * fromText skips a line it cannot read and can report it in a list; its result tests false when
 * the text has nothing but such lines. Fonts travel in a QVariant either as a plain StdFont or as
 * a shared pointer to one, and the two helpers build the fonts for both forms. Each test makes its
 * own bags, so the tests share no state.
 */
#include "propertybag.h"
#include "stdfont.h"
#include "testsupport.h"

#include <QRandomGenerator>

namespace {

// The size 8.25 has an exact binary form, so comparing fonts and printing the size involve no
// rounding.
StdFont sansSerif(bool bold)
{
    StdFont font;
    font.setName(QStringLiteral("MS Sans Serif"));
    font.setSize(8.25);
    font.setBold(bold);
    return font;
}

// Copies the font into a new object on each call. Two results therefore hold different pointers
// even for equal fonts, and a test that expects them to count as equal needs a comparison of the
// fonts themselves.
QVariant shared(const StdFont &font)
{
    return QVariant::fromValue(std::make_shared<StdFont>(font));
}

} // namespace

class tst_PropertyBag : public QObject
{
    Q_OBJECT

private slots:
    void keysIgnoreCase();
    void absentKeyReadsTheDefault();
    void defaultIsNotWritten_data();
    void defaultIsNotWritten();
    void readGivesTheDefaultsType();
    void textOfTheStoredCalendar();
    void roundTrip();
    void handWrittenFont();
    void damagedLines_data();
    void damagedLines();
    void nothingReadable();
    void noiseNeverCrashes();
    void refusesWhatTheTextCannotHold();
};

void tst_PropertyBag::keysIgnoreCase()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("DayNameFormat"), 0);
    // The default 1 differs from the stored 0, so a lookup that missed the key would give 1 and
    // fail here.
    QCOMPARE(bag.ReadProperty(QStringLiteral("daynameformat"), 1), QVariant(0));
    QCOMPARE(bag.ReadProperty(QStringLiteral("DAYNAMEFORMAT"), 1), QVariant(0));

    // Writing under another spelling replaces the entry instead of adding a second one, and keys()
    // then gives the latest spelling.
    bag.WriteProperty(QStringLiteral("daynameformat"), 2);
    QCOMPARE(bag.keys(), QStringList{QStringLiteral("daynameformat")});
    QCOMPARE(bag.ReadProperty(QStringLiteral("DayNameFormat"), 1), QVariant(2));

    // Here the lower-case spelling comes from the text. The default true is the opposite of the
    // stored value, so a missed key would show.
    const auto read = PropertyBag::fromText(QStringLiteral("showiterrationbuttons = false\n"));
    QVERIFY(read);
    QCOMPARE(read->ReadProperty(QStringLiteral("ShowIterrationButtons"), true), QVariant(false));
}

void tst_PropertyBag::absentKeyReadsTheDefault()
{
    const PropertyBag bag;
    QCOMPARE(bag.ReadProperty(QStringLiteral("StartOfWeek"), 0), QVariant(0));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Locked"), false), QVariant(false));
    // With an invalid default an absent key reads as an invalid QVariant, so a caller can tell it
    // from a stored value.
    QVERIFY(!bag.ReadProperty(QStringLiteral("Day"), QVariant()).isValid());
}

void tst_PropertyBag::defaultIsNotWritten_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<bool>("written");

    QTest::newRow("int at default") << QVariant(0) << QVariant(0) << false;
    QTest::newRow("int off default") << QVariant(3) << QVariant(0) << true;
    QTest::newRow("bool at default") << QVariant(true) << QVariant(true) << false;
    QTest::newRow("bool off default") << QVariant(false) << QVariant(true) << true;
    // Value and default have different types, unsigned and signed, yet both are zero: the
    // comparison goes by value, not by type.
    QTest::newRow("colour at default") << QVariant(0u) << QVariant(0) << false;
    QTest::newRow("system colour") << QVariant(0x80000012u) << QVariant(0) << true;
    QTest::newRow("equal font, other object") << shared(sansSerif(false)) << shared(sansSerif(false)) << false;
    // One side is a shared pointer and the other a plain font, so the bag has to look through the
    // pointer before it compares.
    QTest::newRow("font against its value") << shared(sansSerif(false)) << QVariant::fromValue(sansSerif(false)) << false;
    QTest::newRow("bold font") << shared(sansSerif(true)) << shared(sansSerif(false)) << true;
    QTest::newRow("no default: always") << QVariant(1985) << QVariant() << true;
    // An invalid default matches no value. Even a zero is then written, though an int default of 0
    // would have left it out.
    QTest::newRow("no default, zero") << QVariant(0) << QVariant() << true;
}

void tst_PropertyBag::defaultIsNotWritten()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, defaultValue);
    QFETCH(bool, written);

    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Key"), value, defaultValue);
    QCOMPARE(bag.contains(QStringLiteral("key")), written);
    // The bag holds at most this one entry, so its text is empty exactly when the value was left
    // out.
    QCOMPARE(bag.toText().isEmpty(), !written);

    // Writing the default over an earlier value drops it, so the default reads back.
    PropertyBag earlier;
    // The earlier text differs from every default in the table, so it is stored. The second write
    // spells the key differently, so dropping the entry has to ignore case as well.
    earlier.WriteProperty(QStringLiteral("Key"), QStringLiteral("earlier"));
    earlier.WriteProperty(QStringLiteral("KEY"), value, defaultValue);
    QCOMPARE(earlier.contains(QStringLiteral("Key")), written);
}

// The type of the default decides the type of the result: the stored value is converted to it, and
// where that fails the default itself comes back.
void tst_PropertyBag::readGivesTheDefaultsType()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("DayColor"), 0x80000012u);
    // Stored as the int 1; the bool default in the read below turns it into true.
    bag.WriteProperty(QStringLiteral("Locked"), 1);
    bag.WriteProperty(QStringLiteral("DayFont"), QVariant::fromValue(sansSerif(true)));
    bag.WriteProperty(QStringLiteral("Name"), QStringLiteral("abc"));

    QCOMPARE(bag.ReadProperty(QStringLiteral("Locked"), false), QVariant(true));
    QCOMPARE(bag.ReadProperty(QStringLiteral("DayColor"), 0u), QVariant(0x80000012u));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Name"), 7), QVariant(7)); // not a number: the default
    // The text "abc" cannot become a font, so the default font comes back, and a newly made
    // StdFont has the size 8.25.
    QCOMPARE(bag.ReadProperty(QStringLiteral("Name"), shared(StdFont())).value<std::shared_ptr<StdFont>>()->Size(),
             8.25);

    // A font read as a shared font is a new object each time: changing one changes no other.
    const auto first = bag.ReadProperty(QStringLiteral("DayFont"), shared(StdFont())).value<std::shared_ptr<StdFont>>();
    const auto second = bag.ReadProperty(QStringLiteral("DayFont"), shared(StdFont())).value<std::shared_ptr<StdFont>>();
    // Checks for null before the pointers are followed below; a failed QVERIFY leaves the test
    // function at once.
    QVERIFY(first && second && first != second);
    QCOMPARE(*first, sansSerif(true));
    first->setItalic(true);
    QVERIFY(!second->Italic());
    // A plain StdFont as the default asks for a plain font. The comparison also shows that the
    // italic flag set on the first copy did not reach the stored font.
    QCOMPARE(bag.ReadProperty(QStringLiteral("DayFont"), QVariant::fromValue(StdFont())).value<StdFont>(), sansSerif(true));
    // A font has no int form, so the default 0 is returned.
    QCOMPARE(bag.ReadProperty(QStringLiteral("DayFont"), 0), QVariant(0));
}

void tst_PropertyBag::textOfTheStoredCalendar()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Day"), 1);
    bag.WriteProperty(QStringLiteral("Month"), 1);
    bag.WriteProperty(QStringLiteral("Year"), 1985);
    // Equal to its default, so the expected text has no line for it. DayNameFormat below is also 0
    // but has the default 1, and is kept.
    bag.WriteProperty(QStringLiteral("StartOfWeek"), 0, 0);
    bag.WriteProperty(QStringLiteral("DayNameFont"), shared(sansSerif(true)), shared(StdFont()));
    bag.WriteProperty(QStringLiteral("DayFont"), shared(sansSerif(false)));
    bag.WriteProperty(QStringLiteral("DayNameFormat"), 0, 1);
    bag.WriteProperty(QStringLiteral("DayColor"), 0x80000012u, 0);
    bag.WriteProperty(QStringLiteral("ShowIterrationButtons"), false, true);

    // The lines follow the order of writing, not the alphabet. An unsigned value is written in
    // hexadecimal and a signed one in decimal, which lets the reader tell the two types apart.
    QCOMPARE(bag.toText(), QStringLiteral("Day = 1\n"
                                          "Month = 1\n"
                                          "Year = 1985\n"
                                          "DayNameFont = font(\"MS Sans Serif\", 8.25, bold)\n"
                                          "DayFont = font(\"MS Sans Serif\", 8.25)\n"
                                          "DayNameFormat = 0\n"
                                          "DayColor = 0x80000012\n"
                                          "ShowIterrationButtons = false\n"));
}

void tst_PropertyBag::roundTrip()
{
    StdFont odd;
    // Quotes, comma, brackets and backslash all have a meaning in the font notation, so the name
    // comes back whole only if they are quoted or escaped correctly.
    odd.setName(QStringLiteral("Name \"with\", (brackets) \\ and\ttab"));
    // 9.1 has no exact binary form, so the text must carry enough digits to give the same double
    // again.
    odd.setSize(9.1);
    odd.setItalic(true);
    odd.setUnderline(true);
    odd.setStrikethrough(true);
    // A weight that the word "bold" cannot stand for, since that means 700; it has to be written
    // as a number.
    odd.setWeight(550);
    odd.setCharset(2);
    StdFont heavy;
    heavy.setWeight(900);
    StdFont anyWeight;
    // Zero is a weight of its own here and must not come back as the normal weight. The charset
    // 300 likewise shows that values above 255 are kept.
    anyWeight.setWeight(0);
    anyWeight.setCharset(300);

    // Many entries are chosen for their type: 0u must not come back as an int, nor 2.0 as a whole
    // number, and 99999999999 needs more than 32 bits. The lone surrogates form no valid
    // character, yet must return unchanged.
    const QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("Int"), QVariant(42)},
        {QStringLiteral("Negative"), QVariant(-7)},
        {QStringLiteral("Big"), QVariant(qlonglong(99999999999))},
        {QStringLiteral("Yes"), QVariant(true)},
        {QStringLiteral("No"), QVariant(false)},
        {QStringLiteral("Black"), QVariant(0u)},
        {QStringLiteral("SystemColour"), QVariant(0x8000000Fu)},
        {QStringLiteral("Wide"), QVariant(qulonglong(0x1234567890ull))},
        {QStringLiteral("Ratio"), QVariant(1.5)},
        {QStringLiteral("Whole"), QVariant(2.0)},
        {QStringLiteral("Tiny"), QVariant(1e-300)},
        {QStringLiteral("Text"), QVariant(QStringLiteral("line 1\nline 2 \"q\" \\ é \x01"))},
        {QStringLiteral("Empty"), QVariant(QString())},
        {QStringLiteral("Plain"), QVariant::fromValue(sansSerif(false))},
        {QStringLiteral("Odd"), QVariant::fromValue(odd)},
        {QStringLiteral("Heavy"), QVariant::fromValue(heavy)},
        {QStringLiteral("AnyWeight"), QVariant::fromValue(anyWeight)},
        {QStringLiteral("LoneSurrogate"), QVariant(QString(QChar(0xD800)) + QLatin1Char('x') + QChar(0xDC00))},
        {QStringLiteral("Pair"), QVariant(QString::fromUtf8("\xF0\x9F\x94\x94"))},
    };
    PropertyBag bag;
    for (const auto &[key, value] : values)
        bag.WriteProperty(key, value);

    QStringList problems;
    const auto read = PropertyBag::fromText(bag.toText(), &problems);
    QVERIFY(read);
    QCOMPARE(problems, QStringList());
    // Compares the order and the spelling of the keys too, not just which ones exist.
    QCOMPARE(read->keys(), bag.keys());
    for (const auto &[key, value] : values) {
        // The invalid default asks for no conversion, so the value arrives in the type that the
        // text gave it.
        const QVariant back = read->ReadProperty(key, QVariant());
        // The type is compared on its own because QVariant equality converts between numbers:
        // QVariant(0u) equals QVariant(0), so the next check alone would let a changed type pass.
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back, value);
    }
    // Writing what was read gives the same text, so loading and saving repeatedly does not alter
    // it.
    QCOMPARE(read->toText(), bag.toText());
}

void tst_PropertyBag::handWrittenFont()
{
    // Flags in any order and case, blanks anywhere; the weight decides over "bold".
    const auto bag = PropertyBag::fromText(
        QStringLiteral("DayFont = FONT ( \"Arial\" ,10 , weight = 550, BOLD,Italic )\n"
                       "DayNameFont = font(\"Arial\", 8, bold, charset=2)\n"));
    QVERIFY(bag);
    const StdFont font = bag->ReadProperty(QStringLiteral("DayFont"), QVariant()).value<StdFont>();
    QCOMPARE(font.Name(), QStringLiteral("Arial"));
    QCOMPARE(font.Size(), 10.0);
    // BOLD stands after the weight in the line, and still does not replace 550 with 700.
    QCOMPARE(font.Weight(), short(550));
    QVERIFY(!font.Bold());
    QVERIFY(font.Italic());
    const StdFont names = bag->ReadProperty(QStringLiteral("DayNameFont"), QVariant()).value<StdFont>();
    // Without a weight of its own, "bold" gives 700.
    QCOMPARE(names.Weight(), short(700));
    QCOMPARE(names.Charset(), short(2));
}

// Each row is one line that fromText must reject on its own, without losing the lines around it.
void tst_PropertyBag::damagedLines_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("no equals") << "Day 12";
    QTest::newRow("no key") << "= 12";
    QTest::newRow("no value") << "Day =";
    QTest::newRow("bare word") << "Day = twelve";
    QTest::newRow("unclosed text") << "Caption = \"abc";
    QTest::newRow("text and more") << "Caption = \"abc\" def";
    // The doubled backslash is C++ notation; the parser sees \q, which is no known escape.
    QTest::newRow("bad escape") << "Caption = \"a\\qb\"";
    QTest::newRow("short unicode escape") << "Caption = \"\\u12\"";
    QTest::newRow("int too big") << "Day = 99999999999999999999999";
    // Seventeen hexadecimal digits need more than 64 bits, the widest unsigned value the bag
    // writes.
    QTest::newRow("hex too long") << "DayColor = 0x12345678901234567";
    QTest::newRow("hex digits wrong") << "DayColor = 0xZZ";
    QTest::newRow("two points") << "Ratio = 1.2.3";
    QTest::newRow("font without size") << "DayFont = font(\"Arial\")";
    QTest::newRow("font name unquoted") << "DayFont = font(Arial, 8)";
    QTest::newRow("font size zero") << "DayFont = font(\"Arial\", 0)";
    QTest::newRow("font size text") << "DayFont = font(\"Arial\", big)";
    QTest::newRow("font unknown flag") << "DayFont = font(\"Arial\", 8, shiny)";
    // A weight is a short, so 50000 lies above its limit of 32767; a plain cast would wrap round
    // to -15536. The charset -40000 below fails at the lower limit of -32768.
    QTest::newRow("font weight too high") << "DayFont = font(\"Arial\", 8, weight=50000)";
    QTest::newRow("font weight empty") << "DayFont = font(\"Arial\", 8, weight=)";
    QTest::newRow("font charset too low") << "DayFont = font(\"Arial\", 8, charset=-40000)";
    QTest::newRow("font unclosed") << "DayFont = font(\"Arial\", 8";
    QTest::newRow("font empty") << "DayFont = font()";
    // The nul is joined on as a QChar because a C string would end there. A parser that stopped at
    // it would wrongly read the line as Day = 1.
    QTest::newRow("nul in line") << QStringLiteral("Day = 1") + QChar(0) + QStringLiteral("2");
}

void tst_PropertyBag::damagedLines()
{
    QFETCH(QString, line);

    // The comment, the Month line and the blank line come first, so the damaged line is the
    // fourth. Comments and blank lines count in the numbering but are no problems themselves, and
    // Month ends in \r\n to show that the carriage return does not become part of its value.
    const QString text = QStringLiteral("# stored settings\n"
                                        "Month = 2\r\n"
                                        "\n")
                         + line + QStringLiteral("\nYear = 1999\n");
    QStringList problems;
    const auto bag = PropertyBag::fromText(text, &problems);
    QVERIFY(bag);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().startsWith(QStringLiteral("line 4: ")), qPrintable(problems.first()));
    // The good lines before and after the damaged one are both kept, and the damaged one leaves no
    // key behind.
    QCOMPARE(bag->keys(), (QStringList{QStringLiteral("Month"), QStringLiteral("Year")}));
    QCOMPARE(bag->ReadProperty(QStringLiteral("Month"), 0), QVariant(2));
    QCOMPARE(bag->ReadProperty(QStringLiteral("Year"), 0), QVariant(1999));
}

void tst_PropertyBag::nothingReadable()
{
    // Both lines fail and none is read, so no bag is returned.
    QVERIFY(!PropertyBag::fromText(QStringLiteral("this is not\na property list\n")));
    // Nothing was read here either, but nothing failed: blank lines and comments alone give an
    // empty bag, not a failure.
    const auto empty = PropertyBag::fromText(QStringLiteral("\n# only a comment\n\n"));
    QVERIFY(empty);
    QVERIFY(empty->keys().isEmpty());
    // When a key occurs twice, the later line wins, also across different spellings.
    const auto later = PropertyBag::fromText(QStringLiteral("Day = 1\nday = 2\n"));
    QVERIFY(later);
    QCOMPARE(later->ReadProperty(QStringLiteral("Day"), 0), QVariant(2));
}

void tst_PropertyBag::noiseNeverCrashes()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("DayFont"), QVariant::fromValue(sansSerif(true)));
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("a \"b\" \\u"));
    bag.WriteProperty(QStringLiteral("DayColor"), 0x80000012u);
    const QString text = bag.toText();

    // The fixed seed gives the same changes on every run, so a failure can be repeated.
    QRandomGenerator random(20010305);
    for (int round = 0; round < 2000; ++round) {
        QString damaged = text;
        const int changes = 1 + random.bounded(4);
        for (int i = 0; i < changes; ++i) {
            // The text cannot run empty, which would leave bounded() without a valid range: four
            // changes of at most five characters remove 20, and the starting text is longer than
            // that.
            const int at = random.bounded(int(damaged.size()));
            switch (random.bounded(3)) {
            // Values from 0 to 127 include nul and line breaks, so a change can also split a line.
            case 0: damaged[at] = QChar(ushort(random.bounded(0x80))); break;
            case 1: damaged.remove(at, 1 + random.bounded(5)); break;
            default: damaged.insert(at, QChar(ushort(random.bounded(0x80)))); break;
            }
        }
        // The damaged text may or may not be readable; neither result is checked. A bag that was
        // read is written and read once more, so that toText also meets odd values.
        const auto read = PropertyBag::fromText(damaged);
        if (read)
            PropertyBag::fromText(read->toText());
    }
}

void tst_PropertyBag::refusesWhatTheTextCannotHold()
{
    PropertyBag bag;
    // The expected warning must be announced before the call that gives it. Each announcement
    // covers one message, hence the repetition, and one that never arrives fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key .* cannot be stored")));
    // The equals sign ends the key in the text, so a key that contains one could not be read back.
    bag.WriteProperty(QStringLiteral("a=b"), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key .* cannot be stored")));
    bag.WriteProperty(QStringLiteral(" Day"), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be stored")));
    bag.WriteProperty(QStringLiteral("List"), QVariantList{1, 2});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be stored")));
    bag.WriteProperty(QStringLiteral("Infinite"), qInf());
    QVERIFY(bag.keys().isEmpty());

    bag.WriteProperty(QStringLiteral("DayFont"), shared(StdFont()));
    // A null font pointer counts as no value: it gives no warning and removes the font stored just
    // before.
    bag.WriteProperty(QStringLiteral("DayFont"), QVariant::fromValue(std::shared_ptr<StdFont>()));
    QVERIFY(!bag.contains(QStringLiteral("DayFont")));

    // A date is accepted, and a read with a date as default gives the same day back.
    bag.WriteProperty(QStringLiteral("Value"), QDate(2001, 3, 5));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Value"), QDate()), QVariant(QDate(2001, 3, 5)));
}

VANTLE_TEST_MAIN(tst_PropertyBag)
#include "tst_propertybag.moc"
