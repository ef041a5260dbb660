#include "startup.h"

#include "alertpresenter.h"
#include "appinfo.h"
#include "clock.h"
#include "fixedsizewindows.h"
#include "frmdesktop.h"
#include "notifyshell.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace Startup {

int Main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("qx-vantle"));
    // The program's lifetime is its own rule: it ends when the main window has been unloaded
    // and no alert remains open, not when the last visible window closes.
    app.setQuitOnLastWindowClosed(false);
    AppInfo::installFontSubstitutions();
    FixedSizeWindows::installWhereNeeded();

    // The toolkit needs no component registration here, so start-up goes straight to the window.
    SystemTrayShell shell;
    SystemClock clock;
    DesktopServices services;
    services.shell = &shell;
    services.clock = &clock;
    AlertPresenter alerts;
    services.alert = &alerts;
    services.dataDirectory = AppInfo::DataDirectory();
    services.executablePath = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();

    // The program ends when the main window is gone and no alert remains open.
    QPointer<frmDesktop> desktop = new frmDesktop(services);
    QObject::connect(desktop, &QObject::destroyed, &app, [&alerts] {
        if (!alerts.isAlertOpen())
            QCoreApplication::quit();
    });
    QObject::connect(&alerts, &AlertPresenter::lastAlertClosed, &app, [&desktop] {
        if (desktop.isNull())
            QCoreApplication::quit();
    });
    desktop->Form_Load();

    return app.exec();
}

} // namespace Startup
