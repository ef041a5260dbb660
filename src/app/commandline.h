#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help, --version and --data-dir DIR, read by QCommandLineParser
// before the application object exists, so that none of it needs a display. Qt's own options
// are accepted and left to the application object. A subcommand's name (add, list...) as the
// first word hands the rest to that subcommand; --data-dir counts before or after it.
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Fail, Subcommand };

    Action action = Action::Run;
    QString dataDirectory; // empty: the default folder
    QString text;          // the help or version text, or the error
    QString subcommand;             // its name, for Action::Subcommand
    QStringList subcommandArguments; // the words after its name, without --data-dir

    // arguments[0] is the program as it was started.
    static CommandLine parse(const QStringList &arguments);
};
