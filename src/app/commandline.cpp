/*
 * Turns the argument words into a CommandLine that says what to do, with which folder and what
 * text to print. A hand-written scan looks for a subcommand first; QCommandLineParser reads the
 * line only when that scan finds none. Both ways accept the same spellings of --data-dir and
 * refuse a repeated or empty one. Errors come back as Action::Fail with a text, so nothing is
 * printed here and the caller decides how to end.
 */
#include "commandline.h"

#include "appinfo.h"
#include "subcommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <optional>

namespace {

// The single-dash form counts too, as the parser in parse() reads "-data-dir" as a long option.
bool isDataDirOption(const QString &word)
{
    return word == QLatin1String("--data-dir") || word == QLatin1String("-data-dir");
}

bool isDataDirWithValue(const QString &word)
{
    return word.startsWith(QLatin1String("--data-dir=")) || word.startsWith(QLatin1String("-data-dir="));
}

// The line of a subcommand: only --data-dir may come before its name. Empty when the first word
// names none.
std::optional<CommandLine> subcommandLine(const QStringList &arguments)
{
    // Starts after the program's own name. For "prog --data-dir /tmp/x add" it goes from 1 to 3,
    // the place of "add". A --data-dir at the very end moves it past the list, hence the >= test
    // below; parse() then reports the missing value.
    qsizetype at = 1;
    while (at < arguments.size() && (isDataDirOption(arguments[at]) || isDataDirWithValue(arguments[at])))
        at += isDataDirOption(arguments[at]) ? 2 : 1;
    if (at >= arguments.size() || !Subcommands::find(arguments[at]))
        return std::nullopt;

    CommandLine result;
    result.action = CommandLine::Action::Subcommand;
    result.subcommand = arguments[at];
    QStringList folders;
    bool optionsEnded = false;
    // Goes over the whole line again, so that a folder given before the name and one given after
    // it land in the same list and a repetition is noticed.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (i == at)
            continue;
        if (optionsEnded) {
            result.subcommandArguments << word;
        } else if (isDataDirOption(word)) {
            if (i + 1 >= arguments.size()) {
                result.action = CommandLine::Action::Fail;
                result.text = QCoreApplication::translate("CommandLine", "--data-dir needs a folder.");
                return result;
            }
            // The next word is the folder whatever it looks like, even if it begins with a dash.
            folders << arguments[++i];
        } else if (isDataDirWithValue(word)) {
            // Takes everything after the first "=", so "--data-dir=/a=b" gives "/a=b". An empty
            // value is refused after the loop.
            folders << word.section(u'=', 1);
        } else {
            // After "--" every word is the subcommand's: a message may read "--data-dir".
            optionsEnded = word == QLatin1String("--");
            // The "--" itself is passed on as well, so the subcommand also sees where its options
            // end.
            result.subcommandArguments << word;
        }
    }
    if (folders.size() > 1 || (!folders.isEmpty() && folders.constFirst().isEmpty())) {
        result.action = CommandLine::Action::Fail;
        result.text = folders.size() > 1 ? QCoreApplication::translate("CommandLine", "--data-dir may be given once.")
                                         : QCoreApplication::translate("CommandLine", "--data-dir needs a folder.");
        return result;
    }
    if (!folders.isEmpty())
        result.dataDirectory = folders.constFirst();
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    // Has to come first: the parser below knows none of the subcommands' own options and would
    // reject them.
    if (auto line = subcommandLine(arguments))
        return *line;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Reminders for appointments from the notification area."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Displays this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("CommandLine", "Displays the version."));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QCoreApplication::translate("CommandLine", "Keeps the reminders in <folder>, created if missing."),
        QCoreApplication::translate("CommandLine", "folder"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(dataDir);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("CommandLine", "A command below; none starts the program."),
                                 QStringLiteral("[command]"));

    // Qt's own options (-platform, -display, -session from a session manager...) are read before
    // the application object exists, so they are known here too, and kept out of the help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // These take a value. Declared without one, "-platform xcb" would leave "xcb" as a positional
    // word and end as an unknown command.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
                             "name", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    CommandLine result;
    // The order of the branches decides which wins: a parse error, then a stray word, then help,
    // then version. With --help and --version together the help is shown. When no branch applies,
    // the action stays Run with the default folder.
    if (!parser.parse(arguments)) {
        result.action = Action::Fail;
        result.text = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Fail;
        const QString word = parser.positionalArguments().constFirst();
        // A known name gets here when another option stands before it: in "prog --help add" the
        // scan for a subcommand stops at --help.
        result.text = Subcommands::find(word)
                          ? QCoreApplication::translate("CommandLine", "Only --data-dir may come before '%1'.").arg(word)
                          : QCoreApplication::translate("CommandLine", "Unknown command '%1'.").arg(word);
    } else if (parser.isSet(help)) {
        result.action = Action::ShowHelp;
        // Without an application object the parser cannot know the program's name.
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), AppInfo::ProgramName)
                      + u'\n' + Subcommands::helpSection();
    } else if (parser.isSet(version)) {
        result.action = Action::ShowVersion;
        result.text = AppInfo::ProgramName + u' ' + AppInfo::version() + u'\n';
    } else if (parser.isSet(dataDir)) {
        const QStringList values = parser.values(dataDir);
        // There is a last value, since the option is set and takes one.
        result.dataDirectory = values.constLast();
        if (values.size() > 1 || result.dataDirectory.isEmpty()) {
            result.action = Action::Fail;
            result.text = values.size() > 1
                              ? QCoreApplication::translate("CommandLine", "--data-dir may be given once.")
                              : QCoreApplication::translate("CommandLine", "--data-dir needs a folder.");
        }
    }
    return result;
}
