// The main window's notification icon, its menu and the choice between hiding into a
// notification area and minimising, with a notification area that comes and goes.
#include "clock.h"
#include "frmdesktop.h"
#include "testsupport.h"
#include "windowmessage.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class FakeShell : public NotifyShell
{
public:
    bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &) override
    {
        calls.push_back(dwMessage == NotifyIcon::NIM_ADD ? "add" : "delete");
        return true;
    }
    bool isAvailable() const override { return available; }
    void setIconMenu(std::uint32_t hWnd, std::uint32_t uID, QMenu *m) override
    {
        calls.push_back("menu");
        menuFor = {hWnd, uID};
        menu = m;
    }
    void setAvailable(bool on)
    {
        available = on;
        reportAvailability(on);
    }

    std::vector<std::string> calls;
    std::pair<std::uint32_t, std::uint32_t> menuFor;
    QMenu *menu = nullptr;
    bool available = true;
};

} // namespace

class tst_frmDesktopTray : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void iconMenuOpensAndExits();
    void choiceAtEachMinimise();
    void trayGoneWhileHidden_data();
    void trayGoneWhileHidden();

private:
    void createWindow(bool trayAvailable);
    void doubleClick();
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

    FakeShell m_shell;
    ManualClock m_clock;
    QTemporaryDir m_dataDir;
    QPointer<frmDesktop> m_window;
};

void tst_frmDesktopTray::createWindow(bool trayAvailable)
{
    m_shell = FakeShell();
    m_shell.available = trayAvailable;
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 0)));
    qputenv("XDG_CONFIG_HOME", m_dataDir.filePath(QStringLiteral("config")).toUtf8());
    DesktopServices services;
    services.shell = &m_shell;
    services.clock = &m_clock;
    services.dataDirectory = m_dataDir.path();
    m_window = new frmDesktop(services);
    m_window->Form_Load();
}

void tst_frmDesktopTray::cleanup()
{
    delete m_window.data();
}

void tst_frmDesktopTray::doubleClick()
{
    const TrayIconRecord &record = m_window->trayIconRecord();
    WindowHandles::postMessage(record.hWnd, record.uCallbackMessage, std::int32_t(record.uID),
                               MouseMessage::WM_LBUTTONDBLCLK);
    QCoreApplication::processEvents();
}

void tst_frmDesktopTray::iconMenuOpensAndExits()
{
    createWindow(true);

    // The menu belongs to the icon from the start: given before the icon is added.
    QCOMPARE(m_shell.calls, (std::vector<std::string>{"menu", "add"}));
    QCOMPARE(m_shell.menuFor.first, m_window->trayIconRecord().hWnd);
    QCOMPARE(m_shell.menuFor.second, m_window->trayIconRecord().uID);
    QMenu *menu = m_shell.menu;
    QCOMPARE(menu, m_window->trayMenu());
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Open"));
    QCOMPARE(menu->defaultAction(), actions[0]);
    QCOMPARE(actions[1]->text(), QStringLiteral("Settings..."));
    QCOMPARE(actions[2]->text(), QStringLiteral("Exit"));

    actions[0]->trigger();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->timerEnabled());

    button("cmdMinimise")->click();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->timerEnabled());

    // Exit from the icon, with the window hidden, ends as File > Exit does.
    QSignalSpy unloaded(m_window.data(), &frmDesktop::unloaded);
    actions[2]->trigger();
    QCOMPARE(unloaded.size(), 1);
    QCOMPARE(m_shell.calls.back(), "delete");
    QTRY_VERIFY(m_window.isNull());
}

void tst_frmDesktopTray::choiceAtEachMinimise()
{
    // No notification area: the window starts minimised, in the taskbar, with the timer on.
    createWindow(false);
    QVERIFY(m_window->withoutTray());
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isMinimized());
    QCOMPARE(m_window->windowType(), Qt::Window);
    QVERIFY(m_window->timerEnabled());

    // Restored, as the double click does: the timer stops.
    doubleClick();
    QVERIFY(!m_window->isMinimized());
    QVERIFY(!m_window->timerEnabled());

    // A notification area that came later is used at the next Minimise.
    m_shell.setAvailable(true);
    button("cmdMinimise")->click();
    QVERIFY(!m_window->withoutTray());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->windowType(), Qt::Tool);
    QVERIFY(m_window->timerEnabled());

    // Gone again by the next Minimise after the window was opened: minimised once more.
    doubleClick();
    QVERIFY(m_window->isVisible());
    m_shell.available = false;
    button("cmdMinimise")->click();
    QVERIFY(m_window->withoutTray());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isMinimized());
    QCOMPARE(m_window->windowType(), Qt::Window);
    QVERIFY(m_window->timerEnabled());
}

void tst_frmDesktopTray::trayGoneWhileHidden_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("hidden") << false;
    QTest::newRow("open") << true;
}

void tst_frmDesktopTray::trayGoneWhileHidden()
{
    QFETCH(bool, openFirst);
    createWindow(true);
    if (openFirst)
        doubleClick();
    QVERIFY(m_window->isVisible() == openFirst);

    m_shell.setAvailable(false);
    // Hidden in a tray that has gone, the window comes back minimised; an open one stays open.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->isMinimized(), !openFirst);
    QCOMPARE(m_window->timerEnabled(), !openFirst);
}

VANTLE_TEST_MAIN(tst_frmDesktopTray)
#include "tst_frmdesktoptray.moc"
