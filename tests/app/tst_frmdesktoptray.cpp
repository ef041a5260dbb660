// The main window's notification icon, its menu and the choice between hiding into a
// notification area and minimising, with a notification area that comes and goes.
#include "appicon.h"
#include "clock.h"
#include "daylistview.h"
#include "frmdesktop.h"
#include "itemfile.h"
#include "synccontroller.h"
#include "syncschedule.h"
#include "testsupport.h"
#include "traytip.h"
#include "windowmessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class FakeShell : public NotifyShell
{
public:
    bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) override
    {
        calls.push_back(dwMessage == NotifyIcon::NIM_ADD      ? "add"
                        : dwMessage == NotifyIcon::NIM_MODIFY ? "modify"
                                                              : "delete");
        if (dwMessage != NotifyIcon::NIM_DELETE && (record.uFlags & NotifyIcon::NIF_ICON))
            icon = NotifyIcon::iconOf(record.hIcon);
        if (dwMessage != NotifyIcon::NIM_DELETE && (record.uFlags & NotifyIcon::NIF_TIP))
            tip = NotifyIcon::tipText(record.szTip);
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
    QIcon icon; // what the tray shows
    QString tip;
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
    void desktopActivatesWhatItMinimises_data();
    void desktopActivatesWhatItMinimises();
    void themeIcon_data();
    void themeIcon();
    void syncInMenuAndTip();
    void tipText_data();
    void tipText();
    void tipFollowsTheNextReminder();
    void newReminderFromTheIcon();

private:
    void createWindow(bool trayAvailable, SyncController *sync = nullptr);
    void doubleClick();
    QPushButton *button(const char *name) { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

    FakeShell m_shell;
    ManualClock m_clock;
    QTemporaryDir m_dataDir;
    QPointer<frmDesktop> m_window;
};

void tst_frmDesktopTray::createWindow(bool trayAvailable, SyncController *sync)
{
    m_shell = FakeShell();
    m_shell.available = trayAvailable;
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 0)));
    qputenv("XDG_CONFIG_HOME", m_dataDir.filePath(QStringLiteral("config")).toUtf8());
    DesktopServices services;
    services.shell = &m_shell;
    services.clock = &m_clock;
    services.dataDirectory = m_dataDir.path();
    services.sync = sync;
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
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0]->text(), QStringLiteral("Open"));
    QCOMPARE(menu->defaultAction(), actions[0]);
    QCOMPARE(actions[1]->text(), QStringLiteral("New reminder..."));
    QCOMPARE(actions[2]->text(), QStringLiteral("Settings..."));
    QCOMPARE(actions[3]->text(), QStringLiteral("Exit"));

    actions[0]->trigger();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->timerEnabled());

    button("cmdMinimise")->click();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->timerEnabled());

    // Exit from the icon, with the window hidden, ends as File > Exit does.
    QSignalSpy unloaded(m_window.data(), &frmDesktop::unloaded);
    actions[3]->trigger();
    QCOMPARE(unloaded.size(), 1);
    QCOMPARE(m_shell.calls.back(), "delete");
    QTRY_VERIFY(m_window.isNull());
}

// "Sync now" sits between Settings... and Exit while sync is on; the tip tells the sync's status.
void tst_frmDesktopTray::syncInMenuAndTip()
{
    const QString settingsFile = m_dataDir.filePath(QStringLiteral("sync.ini"));
    SyncAccount account;
    account.server = QUrl(QStringLiteral("http://localhost:5232/"));
    account.user = QStringLiteral("ann");
    account.calendar = QUrl(QStringLiteral("http://localhost:5232/ann/work/"));
    QVERIFY(account.save(settingsFile));
    QList<std::function<void(const SyncResult &)>> runs;
    QList<bool> acceptedDeletions;
    SyncController sync(m_dataDir.path(), settingsFile,
                        [&runs, &acceptedDeletions](const QString &, const SyncAccount &, bool accept, QObject *,
                                                    std::function<void(const SyncResult &)> done) {
                            runs << done;
                            acceptedDeletions << accept;
                        });
    createWindow(true, &sync);

    const QList<QAction *> actions = m_shell.menu->actions();
    QCOMPARE(actions.size(), 6);
    QCOMPARE(actions[3]->text(), QStringLiteral("Sync now"));
    QVERIFY(!actions[3]->isVisible());
    QAction *deletions = actions[4];
    QVERIFY(!deletions->isVisible());
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0"));

    sync.start();
    QVERIFY(actions[3]->isVisible());
    QTRY_COMPARE(runs.size(), 1);
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0\nSyncing..."));
    SyncResult result;
    result.ok = true;
    result.finished = QDateTime(QDate(2001, 3, 5), QTime(10, 42));
    runs.takeFirst()(result);
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0\nLast synced 10:42"));
    QCOMPARE(m_shell.calls.back(), "modify");

    // The program's own change goes up shortly; "Sync now" at once.
    m_window->datedItemsAdded(QDate(2001, 3, 9));
    QVERIFY(sync.nextIn() <= SyncSchedule::ChangeDelay);
    actions[3]->trigger();
    QTRY_COMPARE(runs.size(), 1);

    // A run that held deletions back: the menu asks; kept, nothing runs; confirmed, one run
    // carries them out.
    SyncResult held;
    held.error = QStringLiteral("The calendar no longer lists 3 of the 4 events of the last sync; nothing was deleted here.");
    held.deletionsHeld = 3;
    runs.takeFirst()(held);
    QVERIFY(deletions->isVisible());
    for (const QString choice : {QStringLiteral("&Keep them"), QStringLiteral("&Delete them here too")}) {
        QString asked;
        QTimer::singleShot(0, this, [&asked, choice] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == choice)
                    button->click();
            }
        });
        deletions->trigger();
        QVERIFY2(asked.startsWith(QStringLiteral("The calendar no longer lists 3 of the items")), qPrintable(asked));
        QTest::qWait(20);
    }
    QTRY_COMPARE(runs.size(), 1);
    QVERIFY(!deletions->isVisible());
    QCOMPARE(acceptedDeletions, (QList<bool>{false, false, true}));

    QVERIFY(SyncAccount::clear(settingsFile));
    sync.accountChanged();
    QVERIFY(!actions[3]->isVisible());
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0"));
}

void tst_frmDesktopTray::tipText_data()
{
    QTest::addColumn<QDateTime>("moment"); // invalid: nothing waits
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tip");
    const QDate today(2001, 3, 5);
    QTest::newRow("nothing") << QDateTime() << "" << "" << "QX Vantle 2.0";
    QTest::newRow("today") << QDateTime(today, QTime(14, 0)) << "14:00 Dentist" << ""
                           << "QX Vantle 2.0\nNext: 14:00 Dentist";
    QTest::newRow("another day") << QDateTime(today.addDays(2), QTime(9, 30)) << "09:30 Stand-up" << ""
                                 << "QX Vantle 2.0\nNext: Wed 7 Mar 09:30 Stand-up";
    // A reminder that already says its day (an occurrence reminded of the day before).
    QTest::newRow("says its day") << QDateTime(today.addDays(1), QTime(18, 0)) << "Wed 7 Mar 09:30 Stand-up" << ""
                                  << "QX Vantle 2.0\nNext: Wed 7 Mar 09:30 Stand-up";
    QTest::newRow("with sync") << QDateTime(today, QTime(14, 0)) << "14:00 Dentist" << "Last synced 10:42"
                               << "QX Vantle 2.0\nNext: 14:00 Dentist\nLast synced 10:42";
    // A long one is cut at a word so that the status keeps its line.
    QTest::newRow("long, with sync") << QDateTime(today, QTime(9, 30)) << "09:30 Dentist at the clinic on King Street"
                                     << "Last synced 10:42"
                                     << "QX Vantle 2.0\nNext: 09:30 Dentist at the\u2026\nLast synced 10:42";
    QTest::newRow("sync only") << QDateTime() << "" << "Syncing..." << "QX Vantle 2.0\nSyncing...";
}

void tst_frmDesktopTray::tipText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, next);
    QFETCH(QString, status);
    QFETCH(QString, tip);
    std::optional<TrayTip::Next> upcoming;
    if (moment.isValid())
        upcoming = TrayTip::Next{moment, next};
    const QString text = TrayTip::text(upcoming, QDate(2001, 3, 5), status);
    QCOMPARE(text, tip);
    QVERIFY(text.toLocal8Bit().size() < qsizetype(sizeof(TrayIconRecord::szTip)));
}

// The tip says the next reminder from the start, and follows the items as they change, each
// alert and midnight.
void tst_frmDesktopTray::tipFollowsTheNextReminder()
{
    QVERIFY(AppendItem(m_dataDir.path(), "20010305.pdt", "09:30", "Dentist"));
    QVERIFY(AppendItem(m_dataDir.path(), "20010306.pdt", "08:00", "Bins out"));
    const auto remove = qScopeGuard([this] {
        QFile::remove(m_dataDir.filePath("20010305.pdt"));
        QFile::remove(m_dataDir.filePath("20010306.pdt"));
    });
    createWindow(true);
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0\nNext: 09:30 Dentist"));

    QVERIFY(AppendItem(m_dataDir.path(), "20010305.pdt", "09:15", "Call Ann"));
    m_window->datedItemsAdded(QDate(2001, 3, 5));
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0\nNext: 09:15 Call Ann"));

    QVERIFY(m_window->timerEnabled());
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 15)));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell.tip, QStringLiteral("QX Vantle 2.0\nNext: 09:30 Dentist"), 2500);
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 30)));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell.tip, QStringLiteral("QX Vantle 2.0"), 2500);
    m_clock.set(QDateTime(QDate(2001, 3, 6), QTime(0, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell.tip, QStringLiteral("QX Vantle 2.0\nNext: 08:00 Bins out"), 2500);
}

namespace {

// Fills in the next new item dialog and stores it, recording whether the main window was shown
// meanwhile and what the dialog was opened over.
void storeInNextDialog(const QString &time, const QString &message, bool *windowShown, QWidget **parent,
                       QWidget *window)
{
    QTimer::singleShot(10, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("frmNewItem")) {
            storeInNextDialog(time, message, windowShown, parent, window);
            return;
        }
        *windowShown = window->isVisible();
        *parent = dialog->parentWidget();
        dialog->findChild<QLineEdit *>("txtTime")->setText(time);
        dialog->findChild<QLineEdit *>("txtMessage")->setText(message);
        dialog->findChild<QPushButton *>("cmdOK")->click();
    });
}

} // namespace

// "New reminder..." adds an item for today without the main window, and over it when it is open.
void tst_frmDesktopTray::newReminderFromTheIcon()
{
    const auto remove = qScopeGuard([this] { QFile::remove(m_dataDir.filePath("20010305.pdt")); });
    createWindow(true);
    QAction *add = m_window->trayMenu()->findChild<QAction *>("mnuTrayNewReminder");
    QVERIFY(add);

    bool windowShown = true;
    QWidget *parent = m_window.data();
    storeInNextDialog("09:45", "From the icon", &windowShown, &parent, m_window);
    add->trigger();
    QVERIFY(!windowShown);
    QVERIFY(!parent);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(ReadItems(m_dataDir.path(), "20010305.pdt").size(), 1);
    // The scheduler knows of it.
    QCOMPARE(m_shell.tip, QStringLiteral("QX Vantle 2.0\nNext: 09:45 From the icon"));

    doubleClick();
    QVERIFY(m_window->isVisible());
    storeInNextDialog("09:15", "Over the window", &windowShown, &parent, m_window);
    add->trigger();
    QCOMPARE(parent, m_window.data());
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->rowMessage(1), QStringLiteral("Over the window"));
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
    QTRY_COMPARE(m_window->isMinimized(), !openFirst);
    QCOMPARE(m_window->timerEnabled(), !openFirst);
}

// Where the program shows the window only to minimise it, a desktop may activate the new window
// and, as Wayland does, go on reporting it active while minimised. That is not the user coming
// back: the reminder timer must keep running.
void tst_frmDesktopTray::desktopActivatesWhatItMinimises_data()
{
    QTest::addColumn<bool>("trayAtStart");
    QTest::newRow("started without a notification area") << false;
    QTest::newRow("notification area gone while hidden") << true;
}

void tst_frmDesktopTray::desktopActivatesWhatItMinimises()
{
    QFETCH(bool, trayAtStart);
    createWindow(trayAtStart);
    if (trayAtStart)
        m_shell.setAvailable(false);
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isMinimized());
    QApplication::setActiveWindow(m_window);
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QTest::qWait(800); // the timer rule decides once things have settled
    QVERIFY(m_window->timerEnabled());

    // Opened from the taskbar, as the double click does: the timer stops.
    doubleClick();
    QVERIFY(!m_window->timerEnabled());
}

// The icon theme is read once the tray icon is up; where it has the program's icon, the tray and
// the window end up with it, else they keep the drawing.
void tst_frmDesktopTray::themeIcon_data()
{
    QTest::addColumn<bool>("themeHasIcon");
    QTest::newRow("theme with the icon") << true;
    QTest::newRow("theme without it") << false;
}

void tst_frmDesktopTray::themeIcon()
{
    QFETCH(bool, themeHasIcon);
    QTemporaryDir themes;
    const QString theme = themes.filePath(QStringLiteral("test"));
    QVERIFY(QDir().mkpath(theme + "/32x32/apps"));
    QFile index(theme + "/index.theme");
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    if (themeHasIcon) {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(theme + "/32x32/apps/qx-vantle.png"));
    }
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    });
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("test"));

    createWindow(true);
    const auto shows = [](const QIcon &icon, const QImage &picture) {
        return icon.pixmap(picture.size()).toImage().convertToFormat(picture.format()) == picture;
    };
    if (themeHasIcon) {
        QImage green(32, 32, QImage::Format_ARGB32_Premultiplied);
        green.fill(Qt::green);
        QTRY_VERIFY(shows(m_shell.icon, green));
        QVERIFY(shows(m_window->windowIcon(), green));
    } else {
        QTest::qWait(1000); // the theme has been read
        QCOMPARE(m_shell.calls, (std::vector<std::string>{"menu", "add"}));
        QVERIFY(shows(m_shell.icon, AppIcon::picture(16)));
        QVERIFY(shows(m_window->windowIcon(), AppIcon::picture(16)));
    }
}

VANTLE_TEST_MAIN(tst_frmDesktopTray)
#include "tst_frmdesktoptray.moc"
