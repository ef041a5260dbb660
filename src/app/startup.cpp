#include "startup.h"

#include "alertpresenter.h"
#include "appinfo.h"
#include "clock.h"
#include "commandline.h"
#include "fixedsizewindows.h"
#include "screenfit.h"
#include "frmdesktop.h"
#include "notifyshell.h"
#include "reminderscheduler.h"
#include "remindersettings.h"
#include "singleinstance.h"
#include "terminationsignals.h"
#include "watchedrecord.h"
#include "subcommands.h"
#include "synccontroller.h"
#include "windowmessage.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <optional>

namespace Startup {

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Help and version print and end; a failure prints and ends with status 2. Empty when the
// program goes on.
// A snoozed reminder is an item of its own: the main window shows it and the scheduler
// watches for it.
void followSnoozes(AlertPresenter &alerts, frmDesktop *desktop)
{
    QObject::connect(&alerts, &AlertPresenter::itemsAdded, desktop, &frmDesktop::datedItemsAdded);
}

std::optional<int> answerCommandLine(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        print(stdout, line.text);
        return 0;
    case CommandLine::Action::Fail:
        print(stderr, AppInfo::ProgramName + QStringLiteral(": ") + line.text + u'\n'
                          + QStringLiteral("Try '%1 --help'.\n").arg(AppInfo::ProgramName));
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Subcommand:
        break;
    }
    return std::nullopt;
}

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// What a run keeps for missed reminders, and the signals that end it.
struct WatchKeeping
{
    explicit WatchKeeping(const QString &dataDirectory)
        : record(dataDirectory)
    {
    }
    ReminderSettings settings;
    WatchedRecord record;
    TerminationSignals endSignals;
};

// Shows what fell due while the program was not running (when the user asked for that) and
// keeps the record of the last moment watched up to the end: Exit, the end of the log-in
// session, and SIGTERM, SIGINT and SIGHUP, which unload the window as Exit does and end the
// program even with an alert or a dialog open.
std::unique_ptr<WatchKeeping> watchForMissedReminders(QPointer<frmDesktop> &desktop, const QString &dataDirectory)
{
    auto keeping = std::make_unique<WatchKeeping>(dataDirectory);
    ReminderScheduler &scheduler = desktop->scheduler();
    scheduler.setMissedReminders(&keeping->settings, &keeping->record);
    scheduler.ShowMissedReminders();

    // Quitting leaves every event loop, a dialog's too; the window goes once they are left.
    QObject::connect(&keeping->endSignals, &TerminationSignals::received, qApp, [] { QCoreApplication::quit(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&desktop] {
        if (desktop.isNull())
            return;
        desktop->close();
        delete desktop.data();
    });
    // The session may still be cancelled: only the record.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [&desktop] {
        if (!desktop.isNull())
            desktop->scheduler().RecordWatched(desktop->timerEnabled());
    });
    return keeping;
}

} // namespace

int Main(int argc, char **argv)
{
    // Help, version and errors answer before any display is opened.
    const CommandLine line = CommandLine::parse(rawArguments(argc, argv));
    if (const auto status = answerCommandLine(line))
        return *status;
    // A subcommand needs neither a display nor the widgets, and leaves a running copy alone.
    if (line.action == CommandLine::Action::Subcommand)
        return Subcommands::main(argc, argv, *Subcommands::find(line.subcommand), line.dataDirectory,
                                 line.subcommandArguments);

    QApplication app(argc, argv);
    app.setApplicationName(AppInfo::ProgramName);
    app.setApplicationVersion(AppInfo::version());
    // Taskbars and Wayland compositors match the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(AppInfo::DesktopId);
    // The program's lifetime is its own rule: it ends when the main window has been unloaded
    // and no alert remains open, not when the last visible window closes.
    app.setQuitOnLastWindowClosed(false);

    const QString requested = line.dataDirectory.isEmpty()
                                  ? AppInfo::defaultDataDirectory(QCoreApplication::applicationDirPath())
                                  : line.dataDirectory;
    QString error;
    const QString dataDirectory = AppInfo::prepareDataDirectory(requested, &error);
    if (dataDirectory.isEmpty()) {
        print(stderr, AppInfo::ProgramName + QStringLiteral(": ") + error + u'\n');
        return 1;
    }
    AppInfo::setDataDirectory(dataDirectory);

    // A second start for the same data folder opens the running copy's window and ends.
    SingleInstance instance(dataDirectory, SingleInstance::runtimeDirectory());
    switch (instance.start()) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Failed:
        print(stderr, AppInfo::ProgramName + QStringLiteral(": ") + instance.errorString() + u'\n');
        return 1;
    case SingleInstance::Outcome::Running:
        if (!instance.errorString().isEmpty())
            print(stderr, AppInfo::ProgramName + QStringLiteral(": ") + instance.errorString() + u'\n');
        break;
    }

    AppInfo::installFontSubstitutions();
    FixedSizeWindows::installWhereNeeded();
    ScreenFit::installWhereNeeded();

    // The toolkit needs no component registration here, so start-up goes straight to the window.
    SystemTrayShell shell;
    SystemClock clock;
    DesktopServices services;
    services.shell = &shell;
    services.clock = &clock;
    AlertPresenter alerts;
    services.alert = &alerts;
    services.dataDirectory = dataDirectory;
    services.executablePath = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // Nothing runs, no timer and no network, while no calendar server is set.
    SyncController sync(dataDirectory, AppInfo::settingsFile());
    services.sync = &sync;

    // The program ends when the main window is gone and no alert remains open.
    QPointer<frmDesktop> desktop = new frmDesktop(services);
    followSnoozes(alerts, desktop);
    QObject::connect(desktop, &QObject::destroyed, &app, [&alerts, &instance] {
        // An alert may keep this process a while longer; a start from now on runs anew.
        instance.release();
        if (!alerts.isAlertOpen())
            QCoreApplication::quit();
    });
    QObject::connect(&alerts, &AlertPresenter::lastAlertClosed, &app, [&desktop] {
        if (desktop.isNull())
            QCoreApplication::quit();
    });
    // A later start opens the window the way a double click on the icon does.
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [&desktop] {
        if (!desktop.isNull())
            WindowHandles::postMessage(WindowHandles::handleOf(desktop), frmDesktop::TrayCallbackMessage,
                                       std::int32_t(desktop->trayIconRecord().uID),
                                       MouseMessage::WM_LBUTTONDBLCLK);
    });
    desktop->Form_Load();
    const auto keeping = watchForMissedReminders(desktop, dataDirectory);
    sync.start();

    return app.exec();
}

} // namespace Startup
