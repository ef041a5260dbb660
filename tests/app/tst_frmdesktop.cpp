#include "alertpresenter.h"
#include "autolaunch.h"
#include "calendar.h"
#include "clock.h"
#include "datafolderwatcher.h"
#include "daylistview.h"
#include "frmdesktop.h"
#include "frmmessage.h"
#include "frmsettings.h"
#include "remindersettings.h"
#include "helpviewer.h"
#include "itemfile.h"
#include "reminderalert.h"
#include "reminderscheduler.h"
#include "repeatingstore.h"
#include "testsupport.h"
#include "watchedrecord.h"
#include "windowmessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWindow>

#include <functional>

namespace {

// Records what the window asks of the notification area.
class FakeShell : public NotifyShell
{
public:
    bool Shell_NotifyIconA(std::uint32_t dwMessage, const TrayIconRecord &record) override
    {
        calls.push_back({dwMessage, record});
        return true;
    }
    bool isAvailable() const override { return available; }

    struct Call
    {
        std::uint32_t message;
        TrayIconRecord record;
    };
    std::vector<Call> calls;
    bool available = true;
};

class RecordingAlert : public ReminderAlert
{
public:
    void ShowReminder(const QString &message) override { messages.append(message); }
    void ShowMissedReminder(const QDateTime &, const QString &message) override { messages.append(message); }
    QStringList messages;
};

} // namespace

class tst_frmDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void loadLeavesTheWindowHiddenWithIconAndTimer();
    void controlsComeWithTheFirstShowing();
    void trayMessages_data();
    void trayMessages();
    void minimiseAndEscapeHideAndGoBackToToday_data();
    void minimiseAndEscapeHideAndGoBackToToday();
    void todayRaisesDateChangeAgain();
    void closeDeletesIconAndUnhooks();
    void withoutTrayTheWindowIsShown();
    void withoutTrayMinimiseKeepsTheWindowMapped();
    void dueItemIsAnnouncedWithinSeconds_data();
    void dueItemIsAnnouncedWithinSeconds();
    void helpButtonOpensTheWindowsTopic();
    void helpTellsOfWhatTheProgramDoes();
    void f1OpensTheWindowsTopic_data();
    void f1OpensTheWindowsTopic();
    void dayChangeWhileHiddenMovesTheCalendar_data();
    void dayChangeWhileHiddenMovesTheCalendar();
    void calendarOnAnotherDayWhileWatching();
    void alertAnswerableOverDialog_data();
    void alertAnswerableOverDialog();
    void dialogLeftOpenWhileAway();
    void dialogForAnotherDayStaysOnItsDay();

    void autoLaunchEntryFollowsTheBox();
    void changesByOthersReachTheReminders();
    void changesByOthersReachTheDayList();
    void purgeAsks_data();
    void purgeAsks();
    void deleteOnAnOccurrenceAsks_data();
    void deleteOnAnOccurrenceAsks();
    void keysDoWhatTheButtonsDo();
    void repeatingItemsFromOutside();
    void calendarMarksTheDaysWithItems();
    void occurrenceSnoozesAsAnItem();
    void missedOccurrencesAtStart();

    void settingsFromButtonAndIcon_data();
    void settingsFromButtonAndIcon();
    void snoozedItemsAreFollowed_data();
    void snoozedItemsAreFollowed();

private:
    // Loads a window as start-up does. Its controls are built too, unless startLight is set: most
    // tests work them while the window is hidden, where start-up leaves them for the first showing.
    void createWindow(bool trayAvailable, ReminderAlert *alert = nullptr, bool startLight = false);
    void sendTrayMessage(std::int32_t lParam);
    void writeFile(const QString &name, const QByteArray &content);
    // The user turns to another program and leaves the window open: reminders are watched for.
    void goAway();
    Calendar *calendar() const { return m_window->findChild<Calendar *>("Calendar1"); }

    FakeShell m_shell;
    RecordingAlert m_alert;
    ManualClock m_clock;
    QTemporaryDir m_dataDir;
    QPointer<frmDesktop> m_window;
};

void tst_frmDesktop::init()
{
    qputenv("XDG_CONFIG_HOME", m_dataDir.filePath(QStringLiteral("config")).toUtf8());
    QFile::remove(AutoLaunch::entryPath());
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 0)));
    createWindow(true);
}

void tst_frmDesktop::createWindow(bool trayAvailable, ReminderAlert *alert, bool startLight)
{
    delete m_window.data();
    m_shell = FakeShell();
    m_shell.available = trayAvailable;
    m_alert.messages.clear();
    DesktopServices services;
    services.shell = &m_shell;
    services.alert = alert ? alert : &m_alert;
    services.clock = &m_clock;
    services.dataDirectory = m_dataDir.path();
    services.helpFile = m_dataDir.filePath("Vantle.hlp");
    services.executablePath = QStringLiteral("/opt/vantle/qx-vantle");
    m_window = new frmDesktop(services);
    m_window->Form_Load();
    if (!startLight)
        m_window->createControls();
}

void tst_frmDesktop::cleanup()
{
    delete m_window.data();
    for (const QString &name : QDir(m_dataDir.path()).entryList({"*.pdt"}, QDir::Files))
        QFile::remove(m_dataDir.filePath(name));
    QDir(RepeatingStore::folder(m_dataDir.path())).removeRecursively();
}

void tst_frmDesktop::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dataDir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void tst_frmDesktop::goAway()
{
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->timerEnabled());
    // What the desktop reports when another program takes the focus; the test platform has no
    // other program to give it to.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QTRY_VERIFY(m_window->timerEnabled());
}

void tst_frmDesktop::sendTrayMessage(std::int32_t lParam)
{
    const TrayIconRecord &record = m_window->trayIconRecord();
    QVERIFY(WindowHandles::postMessage(record.hWnd, record.uCallbackMessage, std::int32_t(record.uID), lParam));
    QCoreApplication::processEvents();
}

void tst_frmDesktop::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");

    QTest::newRow("Calendar1") << "Calendar1" << QRect(8, 16, 145, 177);
    QTest::newRow("cmdToday") << "cmdToday" << QRect(8, 193, 142, 24);
    QTest::newRow("ListView1") << "ListView1" << QRect(160, 16, 225, 201);
    QTest::newRow("chkAutoLaunch") << "chkAutoLaunch" << QRect(160, 224, 145, 17);
    QTest::newRow("cmdAdd") << "cmdAdd" << QRect(392, 32, 57, 25);
    QTest::newRow("cmdEdit") << "cmdEdit" << QRect(392, 64, 57, 25);
    QTest::newRow("cmdDelete") << "cmdDelete" << QRect(392, 96, 57, 25);
    QTest::newRow("cmdPurge") << "cmdPurge" << QRect(392, 128, 57, 25);
    QTest::newRow("cmdMinimise") << "cmdMinimise" << QRect(392, 160, 57, 25);
    QTest::newRow("cmdHelp") << "cmdHelp" << QRect(392, 192, 57, 25);
    QTest::newRow("cmdSettings") << "cmdSettings" << QRect(392, 222, 57, 25);
}

void tst_frmDesktop::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->parentWidget()->size(), QSize(456, 255));
}

void tst_frmDesktop::loadLeavesTheWindowHiddenWithIconAndTimer()
{
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->timerEnabled());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("QX Vantle 2.0"));
    QCOMPARE(m_window->exePath(), QStringLiteral("/opt/vantle/qx-vantle"));
    QCOMPARE(m_window->findChild<Calendar *>("Calendar1")->Value(), QDate(2001, 3, 5));
    QCOMPARE(m_window->findChild<QLabel *>("lblDate")->text(), QStringLiteral("Monday, 05 Mar 2001"));
    QVERIFY(!m_window->findChild<QCheckBox *>("chkAutoLaunch")->isChecked());

    QCOMPARE(m_shell.calls.size(), size_t(1));
    const auto &[message, record] = m_shell.calls.front();
    QCOMPARE(message, NotifyIcon::NIM_ADD);
    QCOMPARE(record.cbSize, 88u);
    QCOMPARE(record.hWnd, WindowHandles::handleOf(m_window));
    QCOMPARE(record.uID, 125u);
    QCOMPARE(record.uFlags, 7u);
    QCOMPARE(record.uCallbackMessage, 1025u);
    QVERIFY(!NotifyIcon::iconOf(record.hIcon).isNull());
    QByteArray tip("QX Vantle 2.0");
    tip.append('\0');
    tip.append(QByteArray(64 - tip.size(), ' '));
    QCOMPARE(QByteArray(record.szTip.data(), 64), tip);
}

// Start-up into the tray builds no controls (their fonts cost time and memory at every log-on);
// what happened meanwhile shows when the window is first opened: the day the scheduler moved to,
// its items, the launch entry that load rewrote for this copy.
void tst_frmDesktop::controlsComeWithTheFirstShowing()
{
    writeFile("20010305.pdt", "\"09:01\",\"Monday's\"\r\n");
    writeFile("20010306.pdt", "\"09:01\",\"Tuesday's\"\r\n\"10:00\",\"Later\"\r\n");
    QVERIFY(AutoLaunch::EnableAutoLaunch(QStringLiteral("/old/place/qx-vantle")));
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(23, 59, 59)));
    createWindow(true, nullptr, true);

    // The icon's menu is the one widget there.
    QCOMPARE(m_window->findChildren<QWidget *>(), QWidgetList{m_window->trayMenu()});
    QVERIFY(m_window->timerEnabled());
    QCOMPARE(m_shell.calls.size(), size_t(1));
    QFile entry(AutoLaunch::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("/opt/vantle/qx-vantle"));

    // Reminders need no window.
    m_clock.set(QDateTime(QDate(2001, 3, 6), QTime(9, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Tuesday's"}, 2500);
    QVERIFY(!calendar());

    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(m_window->isVisible());
    QCOMPARE(calendar()->Value(), QDate(2001, 3, 6));
    QCOMPARE(m_window->findChild<QLabel *>("lblDate")->text(), QStringLiteral("Tuesday, 06 Mar 2001"));
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->rowMessage(1), QStringLiteral("Tuesday's"));
    // The box shows the entry, and works it.
    auto *box = m_window->findChild<QCheckBox *>("chkAutoLaunch");
    QVERIFY(box->isChecked());
    box->click();
    QVERIFY(!QFile::exists(AutoLaunch::entryPath()));
}

void tst_frmDesktop::trayMessages_data()
{
    QTest::addColumn<int>("lParam");
    QTest::addColumn<bool>("opens");

    QTest::newRow("left double click") << MouseMessage::WM_LBUTTONDBLCLK << true;
    QTest::newRow("left click") << MouseMessage::WM_LBUTTONUP << false;
    QTest::newRow("right click") << MouseMessage::WM_RBUTTONUP << false;
    QTest::newRow("move") << MouseMessage::WM_MOUSEMOVE << false;
}

void tst_frmDesktop::trayMessages()
{
    QFETCH(int, lParam);
    QFETCH(bool, opens);

    sendTrayMessage(lParam);
    QCOMPARE(m_window->isVisible(), opens);
    QCOMPARE(m_window->timerEnabled(), !opens);

    // Another message that is not the icon's leaves everything as it is.
    const TrayIconRecord &record = m_window->trayIconRecord();
    WindowHandles::postMessage(record.hWnd, 1026, 125, MouseMessage::WM_LBUTTONDBLCLK);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->isVisible(), opens);
}

void tst_frmDesktop::minimiseAndEscapeHideAndGoBackToToday_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Minimise button") << false;
    QTest::newRow("Esc key") << true;
}

void tst_frmDesktop::minimiseAndEscapeHideAndGoBackToToday()
{
    QFETCH(bool, byEscape);

    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    auto *calendar = m_window->findChild<Calendar *>("Calendar1");
    calendar->setValue(QDate(2001, 4, 20));
    m_clock.set(QDateTime(QDate(2001, 3, 6), QTime(8, 0)));

    if (byEscape)
        QTest::keyClick(m_window->findChild<QPushButton *>("cmdAdd"), Qt::Key_Escape);
    else
        m_window->findChild<QPushButton *>("cmdMinimise")->click();

    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->timerEnabled());
    QCOMPARE(calendar->Value(), QDate(2001, 3, 6));
}

void tst_frmDesktop::todayRaisesDateChangeAgain()
{
    auto *calendar = m_window->findChild<Calendar *>("Calendar1");
    QSignalSpy changes(calendar, &Calendar::DateChange);
    m_window->findChild<QPushButton *>("cmdToday")->click();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.front().at(0).toDate(), QDate(2001, 3, 5));
    QCOMPARE(changes.front().at(1).toDate(), QDate(2001, 3, 5));
}

void tst_frmDesktop::closeDeletesIconAndUnhooks()
{
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QSignalSpy unloaded(m_window.data(), &frmDesktop::unloaded);
    const std::uint32_t hWnd = m_window->trayIconRecord().hWnd;

    QVERIFY(m_window->close());
    QCOMPARE(unloaded.size(), 1);
    QCOMPARE(m_shell.calls.size(), size_t(2));
    QCOMPARE(m_shell.calls.back().message, NotifyIcon::NIM_DELETE);
    QCOMPARE(m_shell.calls.back().record.uID, 125u);

    // The window goes away; messages for it reach no one.
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(!WindowHandles::postMessage(hWnd, 1025, 125, MouseMessage::WM_LBUTTONDBLCLK));
}

void tst_frmDesktop::withoutTrayTheWindowIsShown()
{
    createWindow(false);

    QVERIFY(m_window->withoutTray());
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isMinimized());
    QVERIFY(m_window->timerEnabled());
}

// A window made anew is asked to minimise before it is mapped, which Wayland compositors ignore:
// Minimise then left the window open and the timer off.
void tst_frmDesktop::withoutTrayMinimiseKeepsTheWindowMapped()
{
    createWindow(false);
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QSignalSpy shownOrHidden(m_window->windowHandle(), &QWindow::visibleChanged);

    m_window->findChild<QPushButton *>("cmdMinimise")->click();

    QCOMPARE(shownOrHidden.size(), 0);
    QTRY_VERIFY(m_window->isMinimized());
    QVERIFY(m_window->timerEnabled());
}

void tst_frmDesktop::dueItemIsAnnouncedWithinSeconds_data()
{
    QTest::addColumn<bool>("addedWhileOpen");
    QTest::newRow("stored before start-up") << false;
    QTest::newRow("added while the window is open, then Minimise") << true;
}

// The real one-second timer against a clock the test sets: the alert comes within a tick or
// two of the item's minute.
void tst_frmDesktop::dueItemIsAnnouncedWithinSeconds()
{
    QFETCH(bool, addedWhileOpen);
    const QByteArray item = "\"09:01\",\"Call the bank\"\r\n";

    if (addedWhileOpen) {
        sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
        QVERIFY(m_window->isVisible());
        writeFile("20010305.pdt", item);
        m_window->findChild<QPushButton *>("cmdMinimise")->click();
        QVERIFY(!m_window->isVisible());
    } else {
        writeFile("20010305.pdt", item);
        createWindow(true);
    }

    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Call the bank"}, 2500);
}

void tst_frmDesktop::helpButtonOpensTheWindowsTopic()
{
    QFile::remove(m_dataDir.filePath("Vantle.hlp"));
    QVERIFY(QFile::copy(QStringLiteral(VANTLE_HELP_FILE), m_dataDir.filePath("Vantle.hlp")));
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);

    m_window->findChild<QPushButton *>("cmdHelp")->click();
    HelpViewer *viewer = HelpViewer::instance();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("QX Vantle 2.0 Help"));
    // The topic's heading is the first line in view.
    QTRY_COMPARE(viewer->browser()->cursorForPosition(QPoint(4, 4)).block().text(),
                 QStringLiteral("The main window"));
    viewer->close();
}

void tst_frmDesktop::dayChangeWhileHiddenMovesTheCalendar_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("item");

    QTest::newRow("midnight") << QDateTime(QDate(2001, 3, 5), QTime(23, 59, 59))
                              << QDateTime(QDate(2001, 3, 6), QTime(0, 0, 30)) << "Tuesday's";
    QTest::newRow("clock set back a day") << QDateTime(QDate(2001, 3, 6), QTime(9, 0))
                                          << QDateTime(QDate(2001, 3, 5), QTime(9, 0)) << "Monday's";
}

void tst_frmDesktop::dayChangeWhileHiddenMovesTheCalendar()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, item);
    writeFile("20010305.pdt", "\"09:01\",\"Monday's\"\r\n");
    writeFile("20010306.pdt", "\"09:01\",\"Tuesday's\"\r\n");
    m_clock.set(from);
    createWindow(true);

    m_clock.set(to);
    QTRY_COMPARE_WITH_TIMEOUT(calendar()->Value(), to.date(), 2500);
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->rowMessage(1), item);
    m_clock.set(QDateTime(to.date(), QTime(9, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{item}, 2500);
}

// The calendar of a window left open is the user's: moved to another day (the mouse wheel over
// its month list, say), it stays there, and today's items are announced all the same.
void tst_frmDesktop::calendarOnAnotherDayWhileWatching()
{
    writeFile("20010305.pdt", "\"09:01\",\"Monday first\"\r\n\"09:03\",\"Monday second\"\r\n");
    writeFile("20010306.pdt", "\"09:00\",\"Tuesday first\"\r\n\"09:02\",\"Tuesday second\"\r\n");
    createWindow(true);
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    goAway();

    calendar()->setValue(QDate(2001, 3, 6));
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Monday first"}, 2500);
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, (QStringList{"Monday first", "Monday second"}), 2500);
    QCOMPARE(calendar()->Value(), QDate(2001, 3, 6));
}

namespace {

// Runs check once a modal window other than `under` has opened (the command about to run opens
// it), then closes that window if the check left it open, so that the command returns.
void whenModalOpens(QWidget *under, std::function<void(QWidget *)> check, int tries = 300)
{
    QTimer::singleShot(10, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == under) {
            if (tries > 0)
                whenModalOpens(under, check, tries - 1);
            return;
        }
        QPointer<QWidget> open(modal);
        check(modal);
        if (open && open->isVisible())
            qobject_cast<QDialog *>(open.data())->reject();
    });
}

// Presses the alert's OK as the user would, through its window, where a modal window that
// blocks the alert would hold the click back.
void pressAlertOk(frmMessage *alert)
{
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto *ok = alert->findChild<QPushButton *>("cmdOK");
    QVERIFY(ok);
    const QPoint place = ok->mapTo(alert, ok->rect().center());
    QTest::mouseClick(alert->windowHandle(), Qt::LeftButton, Qt::NoModifier, place);
}

void fillAndStore(QWidget *dialog, const QString &time, const QString &message)
{
    dialog->findChild<QLineEdit *>("txtTime")->setText(time);
    dialog->findChild<QLineEdit *>("txtMessage")->setText(message);
    dialog->findChild<QPushButton *>("cmdOK")->click();
}

} // namespace

void tst_frmDesktop::alertAnswerableOverDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new item dialog") << "cmdAdd";
    QTest::newRow("edit dialog") << "cmdEdit";
    QTest::newRow("notice over the new item dialog") << "notice";
    QTest::newRow("about box") << "mnuAbout";
    QTest::newRow("purge question") << "cmdPurge";
}

void tst_frmDesktop::alertAnswerableOverDialog()
{
    QFETCH(QString, command);
    writeFile("20010305.pdt", "\"10:00\",\"Ten\"\r\n");
    createWindow(true);
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    bool answered = false;
    const auto answerAlert = [&answered](QWidget *dialog) {
        AlertPresenter alerts;
        alerts.ShowReminder(QStringLiteral("Due now"));
        pressAlertOk(alerts.alertWindow());
        QTRY_VERIFY(!alerts.isAlertOpen());
        QVERIFY(dialog->isVisible());
        answered = true;
    };
    if (command == "notice") {
        // OK with the fields empty brings a notice over the dialog.
        whenModalOpens(nullptr, [&](QWidget *dialog) {
            whenModalOpens(dialog, answerAlert);
            dialog->findChild<QPushButton *>("cmdOK")->click();
        });
        command = "cmdAdd";
    } else {
        whenModalOpens(nullptr, answerAlert);
    }

    if (command == "mnuAbout") {
        m_window->findChild<QAction *>(command)->trigger();
    } else {
        if (command == "cmdEdit")
            m_window->findChild<DayListView *>("ListView1")->selectRow(0);
        m_window->findChild<QPushButton *>(command)->click();
    }
    QVERIFY(answered);
    QVERIFY(!QApplication::activeModalWidget());
}

// A dialog forgotten while the user works elsewhere: reminders go on, the alert is answered
// over it, and an item it adds for later today is announced in its turn.
void tst_frmDesktop::dialogLeftOpenWhileAway()
{
    writeFile("20010305.pdt", "\"09:01\",\"Call the bank\"\r\n");
    AlertPresenter alerts;
    createWindow(true, &alerts);
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    bool stored = false;
    whenModalOpens(nullptr, [&](QWidget *dialog) {
        goAway();
        if (QTest::currentTestFailed())
            return;
        m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(alerts.isAlertOpen(), 2500);
        QCOMPARE(alerts.alertWindow()->message(), QStringLiteral("09:01 Call the bank"));
        pressAlertOk(alerts.alertWindow());
        QTRY_VERIFY(!alerts.isAlertOpen());
        QVERIFY(dialog->isVisible());
        fillAndStore(dialog, "09:05", "Added while away");
        stored = !dialog->isVisible();
    });
    m_window->findChild<QPushButton *>("cmdAdd")->click();
    QVERIFY(stored);

    QVERIFY(m_window->timerEnabled());
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 5)));
    QTRY_VERIFY_WITH_TIMEOUT(alerts.isAlertOpen(), 2500);
    QCOMPARE(alerts.alertWindow()->message(), QStringLiteral("09:05 Added while away"));
    delete alerts.alertWindow();
    delete m_window.data(); // before the alert it was given
}

// A new item dialog opened on a later day and left open over midnight: the calendar and the
// dialog stay on their day, today's items are announced, and the new item goes to its own day.
void tst_frmDesktop::dialogForAnotherDayStaysOnItsDay()
{
    writeFile("20010306.pdt", "\"00:00\",\"Midnight\"\r\n");
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(23, 59, 50)));
    createWindow(true);
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    calendar()->setValue(QDate(2001, 3, 7));

    bool stored = false;
    whenModalOpens(nullptr, [&](QWidget *dialog) {
        goAway();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(calendar()->Value(), QDate(2001, 3, 7));
        m_clock.set(QDateTime(QDate(2001, 3, 6), QTime(0, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Midnight"}, 2500);
        QCOMPARE(calendar()->Value(), QDate(2001, 3, 7));
        fillAndStore(dialog, "08:00", "Wednesday's");
        stored = !dialog->isVisible();
    });
    m_window->findChild<QPushButton *>("cmdAdd")->click();
    QVERIFY(stored);

    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->rowMessage(1), QStringLiteral("Wednesday's"));
    QCOMPARE(ReadItems(m_dataDir.path(), "20010307.pdt").size(), 1);
    QCOMPARE(ReadItems(m_dataDir.path(), "20010306.pdt").size(), 1);
}

// Another program adds and removes today's items while the window has never been shown: the
// reminders follow without a Minimise.
void tst_frmDesktop::changesByOthersReachTheReminders()
{
    createWindow(true, nullptr, true);
    const NextReminder &next = m_window->scheduler().nextReminder();
    QCOMPARE(next.Index, 0);

    QVERIFY(AppendItem(m_dataDir.path(), "Mondays.pdt", "09:03", "Kept"));
    QVERIFY(AppendItem(m_dataDir.path(), "20010305.pdt", "09:02", "Removed before its time"));
    QTRY_COMPARE_WITH_TIMEOUT(next.DueMessage, QStringLiteral("Removed before its time"), 5000);
    QVERIFY(RemoveItem(m_dataDir.path(), "20010305.pdt", "09:02", "Removed before its time"));
    QTRY_COMPARE_WITH_TIMEOUT(next.DueMessage, QStringLiteral("Kept"), 5000);

    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Kept"}, 2500);
}

// The selected day's list is read again, once no dialog works on its rows.
void tst_frmDesktop::changesByOthersReachTheDayList()
{
    writeFile("20010307.pdt", "\"08:00\",\"first\"\r\n");
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    calendar()->setValue(QDate(2001, 3, 7));
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 1);

    QVERIFY(AppendItem(m_dataDir.path(), "Wednesdays.pdt", "07:00", "weekly"));
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 2, 5000);
    QCOMPARE(list->rowMessage(1), QStringLiteral("weekly"));

    // The edit dialog keeps the number of the row it changes.
    list->setCurrentIndex(list->model()->index(1, 0));
    QCOMPARE(list->selectedRow(), 2);
    int rowsWhileOpen = 0;
    whenModalOpens(nullptr, [&](QWidget *dialog) {
        QVERIFY(AppendItem(m_dataDir.path(), "20010307.pdt", "06:00", "earliest"));
        QTest::qWait(DataFolderWatcher::SettleMs * 4);
        rowsWhileOpen = list->rowCount();
        fillAndStore(dialog, "08:30", "first, later");
    });
    m_window->findChild<QPushButton *>("cmdEdit")->click();
    QCOMPARE(rowsWhileOpen, 2);
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 5000);
    QCOMPARE(list->rowMessage(1), QStringLiteral("earliest"));
    QCOMPARE(list->rowMessage(3), QStringLiteral("first, later"));
}

void tst_frmDesktop::autoLaunchEntryFollowsTheBox()
{
    // Unchecked at start-up without an entry, and nothing written.
    auto *box = m_window->findChild<QCheckBox *>("chkAutoLaunch");
    QVERIFY(!box->isChecked());
    QVERIFY(!QFile::exists(AutoLaunch::entryPath()));

    // An entry left by a copy elsewhere is checked and pointed at this copy.
    QVERIFY(AutoLaunch::EnableAutoLaunch(QStringLiteral("/old/place/qx-vantle")));
    createWindow(true);
    box = m_window->findChild<QCheckBox *>("chkAutoLaunch");
    QVERIFY(box->isChecked());
    QFile entry(AutoLaunch::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY(text.contains("/opt/vantle/qx-vantle"));
    QVERIFY(!text.contains("/old/place"));

    box->click();
    QVERIFY(!QFile::exists(AutoLaunch::entryPath()));
    box->click();
    QVERIFY(QFile::exists(AutoLaunch::entryPath()));
}

namespace {

// Answers the message boxes that the next command opens, in order, recording their texts.
// NoButton stands for pressing Enter at once.
void answerMessageBoxes(QStringList *texts, QList<QMessageBox::StandardButton> answers)
{
    QTimer::singleShot(10, [texts, answers]() mutable {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerMessageBoxes(texts, answers);
            return;
        }
        texts->append(box->text());
        const QMessageBox::StandardButton answer = answers.takeFirst();
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(answer)->click();
        if (!answers.isEmpty())
            answerMessageBoxes(texts, answers);
    });
}

} // namespace

void tst_frmDesktop::purgeAsks_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deletes");

    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
    QTest::newRow("Enter at once") << QMessageBox::NoButton << false;
}

void tst_frmDesktop::purgeAsks()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deletes);

    const QStringList names = {"19981231.pdt", "19991120.pdt", "19991121.pdt", "Sundays.pdt"};
    for (const QString &name : names)
        writeFile(name, "\"08:00\",\"" + name.toLatin1() + "\"\r\n");
    QVERIFY(QDir(m_dataDir.path()).mkpath("Repeating/old"));
    writeFile("Repeating/19990101.ics", "not an item");
    m_window->findChild<Calendar *>("Calendar1")->setValue(QDate(1999, 11, 21));
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QCOMPARE(list->rowCount(), 2);

    QStringList texts;
    QList<QMessageBox::StandardButton> answers{answer};
    if (deletes)
        answers.append(QMessageBox::Ok);
    answerMessageBoxes(&texts, answers);
    m_window->findChild<QPushButton *>("cmdPurge")->click();

    QCOMPARE(texts.value(0), QStringLiteral("Delete ALL Data earlier than 21 Nov 1999?"));
    QCOMPARE(QFile::exists(m_dataDir.filePath("19991120.pdt")), !deletes);
    QCOMPARE(QFile::exists(m_dataDir.filePath("19981231.pdt")), !deletes);
    QVERIFY(QFile::exists(m_dataDir.filePath("19991121.pdt")));
    QVERIFY(QFile::exists(m_dataDir.filePath("Sundays.pdt")));
    QVERIFY(QFile::exists(m_dataDir.filePath("Repeating/19990101.ics")));
    QVERIFY(QDir(m_dataDir.filePath("Repeating/old")).exists());
    if (deletes)
        QCOMPARE(texts.value(1), QStringLiteral("All Data earlier than 21 Nov 1999 has been Deleted."));
    else
        QCOMPARE(texts.size(), 1);
    // The selected day's items stay, on disk and in the list.
    QCOMPARE(list->rowCount(), 2);
}


void tst_frmDesktop::settingsFromButtonAndIcon_data()
{
    QTest::addColumn<bool>("fromIcon");
    QTest::newRow("Settings button") << false;
    QTest::newRow("icon's menu, window hidden") << true;
}

// The dialog opens from either place and its OK stores the choice where the alert reads it.
void tst_frmDesktop::settingsFromButtonAndIcon()
{
    QFETCH(bool, fromIcon);
    if (!fromIcon)
        sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QPointer<frmSettings> seen;
    QTimer::singleShot(0, this, [&seen] {
        seen = qobject_cast<frmSettings *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        seen->findChild<QComboBox *>("cboSnooze")->setCurrentIndex(3);
        seen->accept();
    });
    if (fromIcon) {
        QAction *entry = m_window->trayMenu()->findChild<QAction *>("mnuTraySettings");
        QVERIFY(entry);
        entry->trigger();
    } else {
        m_window->findChild<QPushButton *>("cmdSettings")->click();
    }
    QVERIFY(seen.isNull()); // closed and gone
    QCOMPARE(ReminderSettings().snoozeMinutes(), 30);
    QFile::remove(ReminderSettings().fileName());
}

void tst_frmDesktop::snoozedItemsAreFollowed_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::newRow("today shown") << QDate(2001, 3, 5);
    QTest::newRow("another day shown") << QDate(2001, 3, 9);
}

// A snoozed reminder added to today's file behind the window's back is in the day list when
// that day is shown, and the scheduler announces it at its minute.
void tst_frmDesktop::snoozedItemsAreFollowed()
{
    QFETCH(QDate, shown);
    writeFile("20010305.pdt", "\"09:30\",\"Later\"\r\n");
    createWindow(true);
    // Hidden, as while an alert is up: the timer runs, and nothing else reads the files again.
    QVERIFY(m_window->timerEnabled());
    calendar()->setValue(shown);
    auto *list = m_window->findChild<DayListView *>("ListView1");
    const int rows = list->rowCount();

    QVERIFY(AppendItem(m_dataDir.path(), "20010305.pdt", "09:05", "Snoozed"));
    m_window->datedItemsAdded(QDate(2001, 3, 5));
    QCOMPARE(list->rowCount(), shown == QDate(2001, 3, 5) ? rows + 1 : rows);
    if (shown == QDate(2001, 3, 5))
        QCOMPARE(list->rowMessage(1), QStringLiteral("Snoozed"));

    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"Snoozed"}, 2500);
}

namespace {

// A daily item of the machine's clock time, first on 2001-03-01, in the data folder.
void saveRepeating(const QString &dataDirectory, const QString &uid, const QString &message, QTime time,
                   const QList<ReminderOffset> &reminders = {})
{
    RepeatRule daily;
    daily.frequency = RepeatRule::Frequency::Daily;
    QString error;
    const auto item = RepeatingItem::create({uid, message, QDate(2001, 3, 1), time, {}, daily, reminders}, &error);
    QVERIFY2(item, qPrintable(error));
    QVERIFY(RepeatingStore::save(dataDirectory, *item));
}

QStringList rows(const DayListView *list)
{
    QStringList read;
    for (int row = 1; row <= list->rowCount(); ++row)
        read << list->rowTime(row) + '|' + list->rowMessage(row);
    return read;
}

// Clicks the button of that text (without its mnemonic) in the next message box, recording its text.
void answerWith(const QString &button, QString *text)
{
    QTimer::singleShot(10, [button, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerWith(button, text);
            return;
        }
        *text = box->text();
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text().remove('&') == button) {
                candidate->click();
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

void tst_frmDesktop::deleteOnAnOccurrenceAsks_data()
{
    QTest::addColumn<QString>("answer"); // a button's text; another text presses Escape
    QTest::addColumn<QStringList>("today");
    QTest::addColumn<QStringList>("tomorrow");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<bool>("byKey"); // the Delete key on the list rather than the button

    QTest::newRow("only this occurrence") << "This Occurrence" << QStringList{"10:00|Dated"}
                                          << QStringList{"09:30|Stand-up"} << QStringList{} << false;
    QTest::newRow("only this occurrence, by key") << "This Occurrence" << QStringList{"10:00|Dated"}
                                                  << QStringList{"09:30|Stand-up"} << QStringList{} << true;
    QTest::newRow("Cancel, by key") << "Cancel" << QStringList{"09:30|Stand-up", "10:00|Dated"}
                                    << QStringList{"09:30|Stand-up"} << QStringList{"09:30 Stand-up"} << true;
    QTest::newRow("the whole series") << "Whole Series" << QStringList{"10:00|Dated"} << QStringList{}
                                      << QStringList{} << false;
    QTest::newRow("Cancel") << "Cancel" << QStringList{"09:30|Stand-up", "10:00|Dated"}
                            << QStringList{"09:30|Stand-up"} << QStringList{"09:30 Stand-up"} << false;
    QTest::newRow("Escape") << "-" << QStringList{"09:30|Stand-up", "10:00|Dated"}
                            << QStringList{"09:30|Stand-up"} << QStringList{"09:30 Stand-up"} << false;
}

void tst_frmDesktop::deleteOnAnOccurrenceAsks()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, today);
    QFETCH(QStringList, tomorrow);
    QFETCH(QStringList, alerts);
    QFETCH(bool, byKey);

    saveRepeating(m_dataDir.path(), "standup", "Stand-up", QTime(9, 30));
    writeFile("20010305.pdt", "\"10:00\",\"Dated\"\r\n");
    const QString file = RepeatingStore::folder(m_dataDir.path()) + "/standup.ics";
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray written = before.readAll();
    createWindow(true);
    auto *list = m_window->findChild<DayListView *>("ListView1");
    // The folder is read once the event loop runs.
    QCOMPARE(rows(list), QStringList{"10:00|Dated"});
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), (QStringList{"09:30|Stand-up", "10:00|Dated"}), 5000);

    list->setCurrentIndex(list->model()->index(0, 0));
    QString asked;
    answerWith(answer, &asked);
    if (byKey) {
        sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY(!asked.isEmpty());
        m_window->findChild<QPushButton *>("cmdMinimise")->click();
    } else {
        m_window->findChild<QPushButton *>("cmdDelete")->click();
    }
    QCOMPARE(asked, QStringLiteral("\"Stand-up\" repeats. Delete only this occurrence, or the whole series?"));
    QCOMPARE(rows(list), today);
    if (answer == "Whole Series") {
        QVERIFY(!QFile::exists(file));
    } else if (answer != "This Occurrence") {
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), written);
    }
    calendar()->setValue(QDate(2001, 3, 6));
    QCOMPARE(rows(list), tomorrow);

    // The scheduler follows: a deleted occurrence does not remind.
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 30)));
    QTest::qWait(1500);
    QCOMPARE(m_alert.messages, alerts);
}

// Delete on the day list deletes a dated item as the button does (it asks nothing), and nowhere
// else; Ctrl+N opens the new item dialog for the calendar's date.
void tst_frmDesktop::keysDoWhatTheButtonsDo()
{
    writeFile("20010306.pdt", "\"10:00\",\"Dated\"\r\n\"11:00\",\"Kept\"\r\n");
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    calendar()->setValue(QDate(2001, 3, 6));
    auto *list = m_window->findChild<DayListView *>("ListView1");
    list->setCurrentIndex(list->model()->index(0, 0));

    calendar()->setFocus();
    QTest::keyClick(calendar(), Qt::Key_Delete);
    QCOMPARE(rows(list), (QStringList{"10:00|Dated", "11:00|Kept"}));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(rows(list), QStringList{"11:00|Kept"});
    QCOMPARE(ReadItems(m_dataDir.path(), "20010306.pdt").size(), 1);

    QString opened;
    whenModalOpens(nullptr, [&](QWidget *dialog) {
        opened = dialog->objectName();
        fillAndStore(dialog, "12:00", "By key");
    });
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(opened, QStringLiteral("frmNewItem"));
    QCOMPARE(rows(list), (QStringList{"11:00|Kept", "12:00|By key"}));
}

// What another program writes to the Repeating folder reaches the list and the reminders, and
// Edit on an occurrence asks what it changes.
void tst_frmDesktop::repeatingItemsFromOutside()
{
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QTest::qWait(500);
    saveRepeating(m_dataDir.path(), "dentist", "Dentist", QTime(9, 45), {ReminderOffset{0, 15 * 60}});
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), QStringList{"09:45|Dentist"}, 5000);

    // Edit asks first whether the occurrence alone changes; Cancel there changes nothing.
    const QString file = RepeatingStore::folder(m_dataDir.path()) + "/dentist.ics";
    const QByteArray before = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }();
    list->setCurrentIndex(list->model()->index(0, 0));
    QString asked;
    answerWith("Cancel", &asked);
    m_window->findChild<QPushButton *>("cmdEdit")->click();
    QVERIFY2(asked.contains("Change only this occurrence, or the whole series?"), qPrintable(asked));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);

    // Written anew in the folder that is there now: the new time, and its reminder.
    saveRepeating(m_dataDir.path(), "dentist", "Dentist", QTime(9, 50), {ReminderOffset{0, 15 * 60}});
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), QStringList{"09:50|Dentist"}, 5000);
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 30)));
    QTest::qWait(1500);
    QCOMPARE(m_alert.messages, QStringList{});
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 35)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, QStringList{"09:50 Dentist"}, 2500);
}

// The calendar marks the shown month's days with items, follows the month shown and an item
// added behind the window's back, and frames the scheduler's today, not the machine's.
void tst_frmDesktop::calendarMarksTheDaysWithItems()
{
    writeFile("20010310.pdt", "\"10:00\",\"Dated\"\r\n");
    writeFile("Fridays.pdt", "\"08:00\",\"Weekly\"\r\n");
    createWindow(true);
    const auto days = [](int month, std::initializer_list<int> numbers) {
        QSet<QDate> dates;
        for (int day : numbers)
            dates.insert(QDate(2001, month, day));
        return dates;
    };
    QTRY_COMPARE_WITH_TIMEOUT(calendar()->markedDays(), days(3, {2, 9, 10, 16, 23, 30}), 5000);
    QCOMPARE(calendar()->today(), QDate(2001, 3, 5));

    calendar()->setValue(QDate(2001, 4, 10));
    QTRY_COMPARE_WITH_TIMEOUT(calendar()->markedDays(), days(4, {6, 13, 20, 27}), 5000);
    writeFile("20010411.pdt", "\"10:00\",\"Snoozed\"\r\n");
    m_window->datedItemsAdded(QDate(2001, 4, 11));
    QTRY_COMPARE_WITH_TIMEOUT(calendar()->markedDays(), days(4, {6, 11, 13, 20, 27}), 5000);

    // Another program's item on a day neither shown in the list nor today's.
    QTest::qWait(DataFolderWatcher::SettleMs * 2);
    writeFile("Day_3.pdt", "\"07:00\",\"Monthly\"\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(calendar()->markedDays(), days(4, {3, 6, 11, 13, 20, 27}), 5000);
}

// A snoozed occurrence comes back as a one-off item saying the time it was for; the
// occurrence itself does not remind again.
void tst_frmDesktop::occurrenceSnoozesAsAnItem()
{
    saveRepeating(m_dataDir.path(), "standup", "Stand-up", QTime(9, 30));
    AlertPresenter alerts;
    ReminderSettings settings(m_dataDir.filePath("config/settings.ini"));
    alerts.setDataDirectory(m_dataDir.path());
    alerts.setClock(&m_clock);
    alerts.setSettings(&settings);
    alerts.setSoundPlayer([] {});
    createWindow(true, &alerts);
    connect(&alerts, &AlertPresenter::itemsAdded, m_window, &frmDesktop::datedItemsAdded);
    auto *list = m_window->findChild<DayListView *>("ListView1");
    QTRY_COMPARE_WITH_TIMEOUT(rows(list), QStringList{"09:30|Stand-up"}, 5000);

    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 30)));
    QTRY_VERIFY_WITH_TIMEOUT(alerts.isAlertOpen(), 2500);
    QCOMPARE(alerts.heldMessages(), QStringList{"09:30 Stand-up"});
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 30, 20)));
    QVERIFY(alerts.snooze(5));
    QVERIFY(!alerts.isAlertOpen());
    QCOMPARE(ReadItems(m_dataDir.path(), "20010305.pdt"), (QList<Item>{{"09:36", "09:30 Stand-up"}}));
    QCOMPARE(rows(list), (QStringList{"09:30|Stand-up", "09:36|09:30 Stand-up"}));

    QTest::qWait(1500);
    QVERIFY(!alerts.isAlertOpen());
    m_clock.set(QDateTime(QDate(2001, 3, 5), QTime(9, 36)));
    QTRY_VERIFY_WITH_TIMEOUT(alerts.isAlertOpen(), 2500);
    QCOMPARE(alerts.heldMessages(), QStringList{"09:30 Stand-up"});
    alerts.alertWindow()->dismiss();
}

// Start-up looks for missed reminders before the Repeating folder is read: the occurrences
// missed come once it is, with the old items' first, and today's next one is still ahead.
void tst_frmDesktop::missedOccurrencesAtStart()
{
    saveRepeating(m_dataDir.path(), "standup", "Stand-up", QTime(8, 30));
    writeFile("20010305.pdt", "\"08:00\",\"Dated\"\r\n");
    ReminderSettings settings(m_dataDir.filePath("config/settings.ini"));
    settings.setMissedRemindersOn(true);
    WatchedRecord record(m_dataDir.path());
    QVERIFY(record.write(QDateTime(QDate(2001, 3, 4), QTime(9, 0))));
    createWindow(true, nullptr, true);
    m_window->scheduler().setMissedReminders(&settings, &record);
    m_window->scheduler().ShowMissedReminders();
    QCOMPARE(m_alert.messages, QStringList{"Dated"});
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages, (QStringList{"Dated", "Stand-up"}), 5000);
    QTest::qWait(1500);
    QCOMPARE(m_alert.messages.size(), 2);
    m_clock.set(QDateTime(QDate(2001, 3, 6), QTime(8, 30)));
    QTRY_COMPARE_WITH_TIMEOUT(m_alert.messages.size(), 3, 2500);
    QCOMPARE(m_alert.messages.last(), QStringLiteral("08:30 Stand-up"));
    QFile::remove(record.filePath());
}

// What a new user looks for is there, and what the program no longer does is not.
void tst_frmDesktop::helpTellsOfWhatTheProgramDoes()
{
    QFile file(QStringLiteral(VANTLE_HELP_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument help;
    help.setHtml(QString::fromUtf8(file.readAll()));
    const QString text = help.toPlainText();
    for (const char *word : {"Snooze", "Settings", "Sync", "export", "import", "--weekdays", "--every", "--before", "--zone"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
    QVERIFY(!text.contains(QStringLiteral("replaces the old one")));
}

void tst_frmDesktop::f1OpensTheWindowsTopic_data()
{
    QTest::addColumn<QString>("opener"); // the button that opens the window; none: the main window
    QTest::addColumn<QString>("heading");

    QTest::newRow("main window") << "" << "The main window";
    QTest::newRow("new item") << "cmdAdd" << "Adding an item";
    QTest::newRow("settings") << "cmdSettings" << "Settings";
}

void tst_frmDesktop::f1OpensTheWindowsTopic()
{
    QFETCH(QString, opener);
    QFETCH(QString, heading);
    QFile::remove(m_dataDir.filePath("Vantle.hlp"));
    QVERIFY(QFile::copy(QStringLiteral(VANTLE_HELP_FILE), m_dataDir.filePath("Vantle.hlp")));
    sendTrayMessage(MouseMessage::WM_LBUTTONDBLCLK);

    QString shown;
    const auto pressF1 = [&shown, heading](QWidget *window) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
        HelpViewer *viewer = HelpViewer::instance();
        if (!viewer || !QTest::qWaitForWindowExposed(viewer))
            return;
        // The topic's heading is the first line in view.
        QTest::qWaitFor([&] { return viewer->browser()->cursorForPosition(QPoint(4, 4)).block().text() == heading; }, 2000);
        shown = viewer->browser()->cursorForPosition(QPoint(4, 4)).block().text();
        viewer->close();
    };
    if (opener.isEmpty()) {
        pressF1(m_window);
    } else {
        whenModalOpens(m_window, pressF1);
        m_window->findChild<QPushButton *>(opener)->click();
    }
    QCOMPARE(shown, heading);
}

VANTLE_TEST_MAIN(tst_frmDesktop)
#include "tst_frmdesktop.moc"
