#include "commandline.h"

#include "appinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

CommandLine CommandLine::parse(const QStringList &arguments)
{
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

    // Qt's own options (-platform, -display, -session from a session manager...) are read before
    // the application object exists, so they are known here too, and kept out of the help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    if (!parser.parse(arguments)) {
        result.action = Action::Fail;
        result.text = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Fail;
        result.text = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                          .arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(help)) {
        result.action = Action::ShowHelp;
        // Without an application object the parser cannot know the program's name.
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), AppInfo::ProgramName);
    } else if (parser.isSet(version)) {
        result.action = Action::ShowVersion;
        result.text = AppInfo::ProgramName + u' ' + AppInfo::version() + u'\n';
    } else if (parser.isSet(dataDir)) {
        const QStringList values = parser.values(dataDir);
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
