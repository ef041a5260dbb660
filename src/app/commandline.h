#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help, --version and --data-dir DIR, read by QCommandLineParser
// before the application object exists, so that none of it needs a display. Qt's own options
// are accepted and left to the application object.
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    QString dataDirectory; // empty: the default folder
    QString text;          // the help or version text, or the error

    // arguments[0] is the program as it was started.
    static CommandLine parse(const QStringList &arguments);
};
