#pragma once

#include "dayfiles.h"
#include "notifyshell.h"
#include "remindercalendar.h"
#include "remindertimer.h"
#include "timerrule.h"
#include "todayitems.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class Calendar;
class Clock;
class DataFolderWatcher;
class DayListView;
class MonthMarks;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class ReminderAlert;
class ReminderScheduler;
class SyncController;
class WindowHook;

// What the main window is given by start-up; tests give their own.
struct DesktopServices
{
    NotifyShell *shell = nullptr;
    const Clock *clock = nullptr;
    ReminderAlert *alert = nullptr; // shows due items; outlives the window
    QString dataDirectory;  // where the item files live
    QString executablePath; // the program's real path, for launch at log-on
    QString helpFile;       // empty: where this copy's help file is installed
    SyncController *sync = nullptr; // the calendar server's sync; none in most tests
};

// The main window: the calendar beside the selected day's items, with the commands, the
// reminder timer, the notification icon and the hook that receives the icon's clicks.
//
// The program starts into the tray and may never be opened: the controls (and the fonts they
// need) are built when the window is first shown. The icon, its menu, the timer and the
// reminders need none of them.
class frmDesktop : public QWidget,
                   private ReminderCalendar,
                   private ReminderTimer
{
    Q_OBJECT

public:
    static constexpr std::uint32_t TrayIconId = 125;
    static constexpr std::uint32_t TrayCallbackMessage = 1025; // WM_USER + 1

    explicit frmDesktop(const DesktopServices &services, QWidget *parent = nullptr);
    ~frmDesktop() override;

    // The load sequence; nothing in it shows the window.
    void Form_Load();
    // Builds the controls now, if the window has not been shown yet; showing it does the same.
    void createControls();

    void ShellTrayAdd();
    void ProcMsg(std::uint32_t hWnd, std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam);

    const TrayIconRecord &trayIconRecord() const { return m_trayIconRecord; }
    const QString &exePath() const { return ExePath; }
    bool timerEnabled() const;
    ReminderScheduler &scheduler() { return *m_scheduler; }
    // True while the desktop has no notification area: the window is then minimised like any
    // other instead of hidden, so that the program stays reachable.
    bool withoutTray() const { return m_withoutTray; }
    // The notification icon's menu: Open, Settings..., Sync now (while sync is on) and Exit.
    QMenu *trayMenu() const { return m_trayMenu; }
    // Items were added to the dated file of that date behind the window's back (a snooze): the
    // day list and the scheduler follow, as after Add.
    void datedItemsAdded(const QDate &date);
    // The settings dialog, modal; over the window when it is shown.
    void openSettings();
    // The icon's "New reminder...": over the window when it is open, else on its own for today.
    void newReminderFromTray();

    void setVisible(bool visible) override;

signals:
    // The window has been unloaded: icon deleted, hook removed.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cmdMinimise_Click();
    void cmdToday_Click();
    void mnuExit_Click();
    void Timer1_Timer();
    void Calendar1_DateChange(QDate OldDate, QDate NewDate);
    void chkAutoLaunch_Click();
    void cmdPurge_Click();
    void cmdHelp_Click();
    void mnuHelpContent_Click();
    void mnuAbout_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void ListView1_DblClick();

private:
    void Form_Unload(int &Cancel);
    void RemoveTrayIcon();
    // The icon theme's icon in place of the drawing, where the theme has one.
    void takeThemeIcon();
    void HookWindow(std::uint32_t hWnd);
    void UnhookWindow();
    QDate today() const;
    void setCalendarToToday();
    void setCalendarValue(const QDate &date);
    QString helpFile() const;
    void openWindow();
    void trayExit();
    // Hides into the notification area where there is one, or minimises.
    void putAway();
    void setWindowKind(bool withoutTray);
    void trayAvailabilityChanged(bool available);
    void showToMinimise();
    TimerRule::Situation situation() const;
    bool ownWindowActive() const;
    void applyTimerRule();
    // After a command that may have changed today's items.
    void todayItemsChanged();
    void addSettingsToTrayMenu(QAction *before);
    void addSyncToTrayMenu(QAction *before);
    // The tip tells the sync's status while sync is on.
    void syncStatusChanged();
    // The icon's tip anew: the next reminder and the sync's status.
    void refreshTip();
    // The deletions a sync held back: delete the items here too, or keep them.
    void askAboutDeletions();
    void createSettingsButton(QWidget *client);
    // After anything else changed today's or the selected day's item files, or repeating items.
    void dataFolderChanged();
    QStringList watchedFiles() const;

    // What the scheduler sees of the window.
    void followDay(const QDate &date) override;
    void setTimerEnabled(bool enabled) override;

    DesktopServices m_services;
    QString ExePath;
    DayFiles m_dayFiles;
    TodayItems m_todayItems;
    TrayIconRecord m_trayIconRecord;
    WindowHook *m_hook = nullptr;
    DataFolderWatcher *m_folderWatcher = nullptr; // from the load on
    QTimer *m_listReload = nullptr; // a reload put off while a dialog works on the list
    std::unique_ptr<ReminderScheduler> m_scheduler;
    class RepeatingFolder *m_repeating = nullptr; // the Repeating folder, read after the load
    MonthMarks *m_marks = nullptr; // the calendar's marked days, with the controls
    bool m_withoutTray = false;
    bool m_minimiseWhenExposed = false;
    TimerRule m_timerRule;
    // Kept from the change signal, so that a test can play the desktop's part.
    Qt::ApplicationState m_applicationState = Qt::ApplicationInactive;
    // Lets activation and application state settle (focus passes through "inactive" between
    // two windows of ours) before the timer rule reads them.
    QTimer *m_settle = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_syncDeletions = nullptr; // in the icon's menu while a sync holds deletions back
    // What the controls show once they are built.
    QDate m_calendarValue;
    bool m_autoLaunch = false;
    bool m_placed = false;
    bool m_unloaded = false;

    QMenuBar *m_menuBar = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuHelpContent = nullptr;
    QAction *mnuAbout = nullptr;
    Calendar *Calendar1 = nullptr;
    QPushButton *cmdToday = nullptr;
    QLabel *lblDate = nullptr;
    DayListView *ListView1 = nullptr;
    QCheckBox *chkAutoLaunch = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdPurge = nullptr;
    QPushButton *cmdMinimise = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdSettings = nullptr;
    QTimer *Timer1 = nullptr;
};
