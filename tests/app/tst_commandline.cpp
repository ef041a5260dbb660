/*
 * Checks how a command line becomes an action, a data folder, a text for the user and, for a
 * subcommand, its remaining words. Two tables feed parse() and subcommand(), which put a program
 * path in front of each row's arguments, as in a real argument list, and compare the fields that
 * matter for the expected action. The help text has a test of its own.
 */
#include "commandline.h"
#include "testsupport.h"

using Action = CommandLine::Action;

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesTheOptions();
    void subcommand_data();
    void subcommand();
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("dataDirectory");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << QStringList{} << Action::Run << "" << "";
    QTest::newRow("data folder") << QStringList{"--data-dir", "/x/my items"} << Action::Run << "/x/my items" << "";
    QTest::newRow("data folder with =") << QStringList{"--data-dir=rel/dir"} << Action::Run << "rel/dir" << "";
    // The word after --data-dir is its value whatever it looks like, so this does not show the
    // version.
    QTest::newRow("data folder like an option") << QStringList{"--data-dir", "--version"} << Action::Run
                                                << "--version" << "";
    QTest::newRow("version") << QStringList{"--version"} << Action::ShowVersion << "" << "qx-vantle 2.0.0\n";
    QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << "" << "qx-vantle 2.0.0\n";
    // The folder given is dropped from the expectations: parse() compares it only for Run.
    QTest::newRow("help wins") << QStringList{"--data-dir", "/x", "--help"} << Action::ShowHelp << "" << "--data-dir";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Fail << "" << "Unknown option 'bogus'.";
    // Covers a value as the next word, a value after = and a plain switch. Were "xcb" or "s1" not
    // taken with its option, it would be a stray word and fail as "items" does below.
    QTest::newRow("Qt's own options") << QStringList{"-platform", "xcb", "--display=:1", "-reverse", "-session", "s1"}
                                      << Action::Run << "" << "";
    // One dash does as well as two: the word is not split into one-letter options.
    QTest::newRow("single dash, one word") << QStringList{"-data-dir", "/x"} << Action::Run << "/x" << "";
    QTest::newRow("missing value") << QStringList{"--data-dir"} << Action::Fail << "" << "Missing value after '--data-dir'.";
    // An empty value is told apart from a missing one, with a message of its own.
    QTest::newRow("empty value") << QStringList{"--data-dir", ""} << Action::Fail << "" << "--data-dir needs a folder.";
    QTest::newRow("twice") << QStringList{"--data-dir", "/a", "--data-dir", "/b"} << Action::Fail << "" << "once";
    QTest::newRow("stray argument") << QStringList{"items"} << Action::Fail << "" << "Unknown command 'items'.";
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, dataDirectory);
    QFETCH(QString, text);

    const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/qx-vantle"} + arguments);
    QCOMPARE(line.action, action);
    if (action == Action::Run)
        QCOMPARE(line.dataDirectory, dataDirectory);
    // The column holds a part of the expected text. Every text contains an empty string, so rows
    // with "" check nothing here.
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
}

void tst_CommandLine::helpNamesTheOptions()
{
    const CommandLine line = CommandLine::parse({"/usr/bin/qx-vantle", "--help"});
    for (const char *option : {"[options]", "--help", "--version", "--data-dir <folder>", "[command]", "\n  add ",
                               "\n  list ", "\n  remove "})
        QVERIFY2(line.text.contains(option), qPrintable(line.text));
    // The Qt options are accepted, as parse_data() shows, but not offered in the help.
    QVERIFY2(!line.text.contains("platform"), qPrintable(line.text));
}

void tst_CommandLine::subcommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataDirectory");
    QTest::addColumn<QStringList>("rest");

    // After the name, words that look like options are left for the subcommand, in their order and
    // unjudged.
    QTest::newRow("words after the name") << QStringList{"add", "9:30", "Stand-up", "--weekly", "Monday"}
                                          << Action::Subcommand << "add" << "" << QStringList{"9:30", "Stand-up", "--weekly", "Monday"};
    QTest::newRow("data folder before") << QStringList{"--data-dir", "/d", "list", "--json"} << Action::Subcommand << "list" << "/d"
                                        << QStringList{"--json"};
    // --data-dir is the exception: it is picked out from behind the name too, and only the date
    // stays in the rest.
    QTest::newRow("data folder after, with =") << QStringList{"list", "--data-dir=/d", "2026-12-24"} << Action::Subcommand
                                               << "list" << "/d" << QStringList{"2026-12-24"};
    // From -- on nothing is picked out, so the folder stays empty; the -- itself is passed on as
    // well.
    QTest::newRow("after -- it is a word") << QStringList{"add", "9:30", "--", "--data-dir", "x"} << Action::Subcommand << "add" << ""
                                           << QStringList{"9:30", "--", "--data-dir", "x"};
    // Unlike --help without a name, this is not ShowHelp; the subcommand gets to answer it.
    QTest::newRow("help of the subcommand") << QStringList{"remove", "--help"} << Action::Subcommand << "remove" << ""
                                            << QStringList{"--help"};
    QTest::newRow("data folder without a value") << QStringList{"list", "--data-dir"} << Action::Fail << "" << "" << QStringList{};
    // One before and one after the name still count as two.
    QTest::newRow("data folder twice") << QStringList{"--data-dir", "/a", "list", "--data-dir", "/b"} << Action::Fail << "" << ""
                                       << QStringList{};
    // Of the program's own options, --version is not accepted together with a subcommand, though
    // alone it succeeds.
    QTest::newRow("an option before the name") << QStringList{"--version", "list"} << Action::Fail << "" << "" << QStringList{};
}

void tst_CommandLine::subcommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, dataDirectory);
    QFETCH(QString, name);
    QFETCH(QStringList, rest);

    const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/qx-vantle"} + arguments);
    QCOMPARE(line.action, action);
    // For a failure the other columns are only fillers.
    if (action != Action::Subcommand)
        return;
    QCOMPARE(line.subcommand, name);
    QCOMPARE(line.dataDirectory, dataDirectory);
    QCOMPARE(line.subcommandArguments, rest);
}

VANTLE_TEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
