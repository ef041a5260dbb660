/*
 * Checks the conversion between a list of program arguments and the Exec value of a desktop entry,
 * in both directions. roundTrip compares the written text letter by letter and then parses it
 * back, refused lists the arguments for which execValue must give no value, and parse feeds in
 * text that execValue would not write itself. Exec values carry two layers of escaping, one for
 * quoted arguments and one for strings in the file, and most rows aim at the place where the two
 * meet.
 */
#include "desktopentryexec.h"
#include "testsupport.h"

class tst_DesktopEntryExec : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void parse_data();
    void parse();
};

// Inside the quotes a backslash goes before each double quote, backquote, dollar sign and
// backslash; then the string layer doubles every backslash. So $ becomes \$ and then \\$, and a
// single backslash becomes two and then four. A percent sign is doubled instead, as a single one
// starts a field code.
void tst_DesktopEntryExec::roundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("value"); // as it stands in the file

    QTest::newRow("plain") << QStringList{"/opt/vantle/qx-vantle"} << R"("/opt/vantle/qx-vantle")";
    QTest::newRow("blanks") << QStringList{"/home/a b/c  d"} << R"("/home/a b/c  d")";
    QTest::newRow("double quote") << QStringList{R"(/x/"q")"} << R"("/x/\\"q\\"")";
    QTest::newRow("dollar") << QStringList{"/x/$HOME"} << R"("/x/\\$HOME")";
    QTest::newRow("backquote") << QStringList{"/x/`id`"} << R"("/x/\\`id\\`")";
    QTest::newRow("backslash") << QStringList{R"(/x/a\b)"} << R"("/x/a\\\\b")";
    // Backslash and quote become \\\" in the first layer, three backslashes and a quote, and the
    // second layer makes that six backslashes and a quote.
    QTest::newRow("backslash before quote") << QStringList{R"(/x/a\")"} << R"("/x/a\\\\\\"")";
    QTest::newRow("trailing backslash") << QStringList{R"(/x/a\)"} << R"("/x/a\\\\")";
    // The argument holds a backslash and the letter n, not a newline, and must not turn into one
    // when read back.
    QTest::newRow("backslash n letters") << QStringList{R"(/x/a\n)"} << R"("/x/a\\\\n")";
    QTest::newRow("percent") << QStringList{"/x/100%"} << R"("/x/100%%")";
    QTest::newRow("field code lookalike") << QStringList{"/x/%f %U"} << R"("/x/%%f %%U")";
    QTest::newRow("single quote") << QStringList{"/x/it's"} << R"("/x/it's")";
    QTest::newRow("shell operators") << QStringList{"/x/a;b|c&d>e<f"} << R"("/x/a;b|c&d>e<f")";
    // The raw string needs its own delimiter x, because the text itself contains )" and would end
    // a plain one too early.
    QTest::newRow("command substitution") << QStringList{"/x/$(rm -rf ~)"} << R"x("/x/\\$(rm -rf ~)")x";
    QTest::newRow("hash and equals") << QStringList{"/x/#a=b"} << R"("/x/#a=b")";
    QTest::newRow("unicode") << QStringList{u"/x/Kalender-\u00e9t\u00e9/\u65e5\u5386 \U0001F514"_qs}
                             << u"\"/x/Kalender-\u00e9t\u00e9/\u65e5\u5386 \U0001F514\""_qs;
    // The empty last argument is written as a pair of quotes; without them it would vanish on
    // reading.
    QTest::newRow("several arguments") << QStringList{"/x/p", "a b", ""} << R"("/x/p" "a b" "")";
}

// What we write reads back as exactly the arguments, and in exactly the expected form.
void tst_DesktopEntryExec::roundTrip()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, value);

    const auto written = DesktopEntryExec::execValue(arguments);
    // Must come before the value is used, since reading an empty optional is undefined.
    QVERIFY(written);
    QCOMPARE(*written, value);
    const auto parsed = DesktopEntryExec::parse(*written);
    QVERIFY(parsed);
    QCOMPARE(*parsed, arguments);
}

void tst_DesktopEntryExec::refused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("newline") << QStringList{"/x/a\n/bin/sh"};
    QTest::newRow("carriage return") << QStringList{"/x/a\rb"};
    QTest::newRow("tab") << QStringList{"/x/a\tb"};
    // The length 6 is given because the text would otherwise end at the nul, leaving the valid
    // path "/x/a".
    QTest::newRow("nul") << QStringList{QString::fromUtf16(u"/x/a\0b", 6)};
    QTest::newRow("delete") << QStringList{"/x/a\x7f"};
    QTest::newRow("C1 control") << QStringList{u"/x/a\u0085b"_qs};
    // Half of a surrogate pair is no character and has no UTF-8 form, so it could not be stored in
    // the file.
    QTest::newRow("lone surrogate") << QStringList{QString(QChar(0xd800)).prepend("/x/")};
    QTest::newRow("control in a later argument") << QStringList{"/x/p", "a\nb"};
    // Only the program may not be empty; roundTrip has an empty later argument that is accepted.
    QTest::newRow("empty program") << QStringList{""};
    QTest::newRow("nothing") << QStringList{};
}

void tst_DesktopEntryExec::refused()
{
    QFETCH(QStringList, arguments);
    QVERIFY(!DesktopEntryExec::execValue(arguments));
}

void tst_DesktopEntryExec::parse_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("arguments"); // empty: does not parse

    QTest::newRow("unquoted words") << "/usr/bin/prog -x  y" << QStringList{"/usr/bin/prog", "-x", "y"};
    QTest::newRow("quoted and plain joined") << R"(/a"b c"d)" << QStringList{"/ab cd"};
    // String escapes are resolved before the words are split, so \s becomes a blank that separates
    // two arguments.
    QTest::newRow("escaped blank") << R"(/a\sb)" << QStringList{"/a", "b"};
    // Reading is wider than writing here: execValue refuses an argument with a newline.
    QTest::newRow("escaped newline in quotes") << R"("/a\nb")" << QStringList{"/a\nb"};
    QTest::newRow("unclosed quote") << R"("/a b)" << QStringList{};
    QTest::newRow("unknown string escape") << R"("/a\$b")" << QStringList{};
    // The string layer turns \\x into \x, and x is not a character that may be escaped within
    // quotes.
    QTest::newRow("unknown quote escape") << R"("/a\\xb")" << QStringList{};
    QTest::newRow("backslash at end") << R"("/a"\)" << QStringList{};
    QTest::newRow("dollar outside quotes") << "/a$b" << QStringList{};
    QTest::newRow("semicolon outside quotes") << "/a;b" << QStringList{};
    QTest::newRow("backquote outside quotes") << "/a`b`" << QStringList{};
    // Field codes are not expanded, so a value that contains one is refused as a whole.
    QTest::newRow("field code") << "/a %f" << QStringList{};
    QTest::newRow("percent at end") << R"("/a%")" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{};
}

void tst_DesktopEntryExec::parse()
{
    QFETCH(QString, value);
    QFETCH(QStringList, arguments);

    const auto parsed = DesktopEntryExec::parse(value);
    if (arguments.isEmpty()) {
        // On failure the message shows the words that were wrongly accepted, joined by bars. A
        // parse that succeeds with an empty list fails here too.
        QVERIFY2(!parsed, qPrintable(parsed.value_or(QStringList()).join(u'|')));
    } else {
        QVERIFY(parsed);
        QCOMPARE(*parsed, arguments);
    }
}

VANTLE_TEST_MAIN(tst_DesktopEntryExec)
#include "tst_desktopentryexec.moc"
