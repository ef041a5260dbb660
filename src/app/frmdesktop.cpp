#include "frmdesktop.h"

#include "appicon.h"
#include "appinfo.h"
#include "autolaunch.h"
#include "desktopkeys.h"
#include "traynewreminder.h"
#include "traytip.h"
#include "frmabout.h"
#include "purge.h"
#include "helpkey.h"
#include "helpviewer.h"
#include "itemcommands.h"
#include "listdoubleclick.h"
#include "calendar.h"
#include "calendarerror.h"
#include "clock.h"
#include "datafolderwatcher.h"
#include "datetext.h"
#include "displayserver.h"
#include "daylistview.h"
#include "monthmarks.h"
#include "reminderscheduler.h"
#include "repeatingfolder.h"
#include "repeatingrowactions.h"
#include "storedsettings.h"
#include "synccontroller.h"
#include "twips.h"
#include "windowhook.h"
#include "windowmessage.h"
#include "frmsettings.h"
#include "reminderalert.h"
#include "remindersettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// Why the reminder timer runs or not, for desktops that report window states their own way.
Q_LOGGING_CATEGORY(lcTimerRule, "qx-vantle.timer", QtWarningMsg)

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// The tray icon has been taken in and painted by then on any usual desktop.
constexpr std::chrono::milliseconds ThemeIconDelay{300};

// Stands in when no alert is given: due items pass unannounced.
class NoAlert : public ReminderAlert
{
public:
    void ShowReminder(const QString &) override {}
    void ShowMissedReminder(const QDateTime &, const QString &) override {}
};

} // namespace

frmDesktop::frmDesktop(const DesktopServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_todayItems(services.dataDirectory)
    , m_applicationState(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("frmDesktop"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowKind(!m_services.shell || !m_services.shell->isAvailable());
    // The theme is read once the tray icon is up: see takeThemeIcon.
    setWindowIcon(AppIcon::drawn());

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("mnuTray"));
    QAction *open = m_trayMenu->addAction(tr("Open"), this, &frmDesktop::openWindow);
    open->setObjectName(QStringLiteral("mnuTrayOpen"));
    m_trayMenu->setDefaultAction(open);
    m_trayMenu->addAction(tr("New reminder..."), this, &frmDesktop::newReminderFromTray)
        ->setObjectName(QStringLiteral("mnuTrayNewReminder"));
    QAction *exit = m_trayMenu->addAction(tr("Exit"), this, &frmDesktop::trayExit);
    exit->setObjectName(QStringLiteral("mnuTrayExit"));
    addSettingsToTrayMenu(exit);
    addSyncToTrayMenu(exit);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmDesktop::Timer1_Timer);

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(400);
    connect(m_settle, &QTimer::timeout, this, &frmDesktop::applyTimerRule);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_applicationState = state;
        m_settle->start();
    });

    qApp->installEventFilter(new HelpKey([this] { return helpFile(); }, this));

    m_hook = new WindowHook(
        [this](std::uint32_t hWnd, std::uint32_t uMsg, std::int32_t wParam, std::int32_t lParam) {
            ProcMsg(hWnd, uMsg, wParam, lParam);
        },
        this);

    static const SystemClock systemClock;
    static NoAlert noAlert;
    m_scheduler = std::make_unique<ReminderScheduler>(m_services.clock ? *m_services.clock : systemClock,
                                                      m_todayItems,
                                                      static_cast<ReminderCalendar &>(*this),
                                                      static_cast<ReminderTimer &>(*this),
                                                      m_services.alert ? *m_services.alert : noAlert);
    m_repeating = new RepeatingFolder(m_services.dataDirectory, *m_scheduler, this);
    connect(m_repeating, &RepeatingFolder::itemsRead, this, &frmDesktop::dataFolderChanged);
}

frmDesktop::~frmDesktop()
{
    if (!m_unloaded) {
        int cancel = 0;
        Form_Unload(cancel);
    }
}

void frmDesktop::createControls()
{
    if (Calendar1)
        return;

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setNativeMenuBar(false);
    QMenu *mnuFile = m_menuBar->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = mnuFile->addAction(tr("E&xit"), this, &frmDesktop::mnuExit_Click);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    QMenu *mnuHelp = m_menuBar->addMenu(tr("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContent = mnuHelp->addAction(tr("&Help Content"), this, &frmDesktop::mnuHelpContent_Click);
    mnuHelpContent->setObjectName(QStringLiteral("mnuHelpContent"));
    mnuAbout = mnuHelp->addAction(tr("&About..."), this, &frmDesktop::mnuAbout_Click);
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    layout->setMenuBar(m_menuBar);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // Room below the Settings button as beside the others.
    client->setFixedSize(twips(6840), twips(3825));
    layout->addWidget(client);

    Calendar1 = new Calendar(client);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(twipsRect(120, 240, 2175, 2655));
    // Calendar1's stored settings ship inside the program (desktopforms.qrc).
    Q_INIT_RESOURCE(desktopforms);
    Calendar1->UserControl_ReadProperties(StoredSettings::read(QStringLiteral(":/forms/Calendar1.txt")));
    connect(Calendar1, &Calendar::DateChange, this, &frmDesktop::Calendar1_DateChange);
    Calendar1->setToday(today());
    m_marks = new MonthMarks(m_services.dataDirectory, this);
    m_marks->follow(Calendar1);
    connect(m_repeating, &RepeatingFolder::itemsRead, m_marks, [this] { m_marks->itemsChanged(true); });

    cmdToday = makeButton(client, "cmdToday", tr("Today"), twipsRect(120, 2900, 2130, 360));
    connect(cmdToday, &QPushButton::clicked, this, &frmDesktop::cmdToday_Click);

    lblDate = new QLabel(tr("Date"), client);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setTextFormat(Qt::PlainText);
    lblDate->move(twips(2400), twips(0));
    lblDate->adjustSize();

    ListView1 = new DayListView(client);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twipsRect(2400, 240, 3375, 3015));
    ListView1->setOccurrenceRows([this](const QDate &date) { return m_repeating->dayRows(date); });

    chkAutoLaunch = new QCheckBox(tr("Launch with Window"), client);
    chkAutoLaunch->setObjectName(QStringLiteral("chkAutoLaunch"));
    chkAutoLaunch->setGeometry(twipsRect(2400, 3360, 2175, 255));
    // Runs on every change of state, by the user or by the program.
    connect(chkAutoLaunch, &QCheckBox::toggled, this, &frmDesktop::chkAutoLaunch_Click);

    cmdAdd = makeButton(client, "cmdAdd", tr("&Add"), twipsRect(5880, 480, 855, 375));
    cmdEdit = makeButton(client, "cmdEdit", tr("&Edit"), twipsRect(5880, 960, 855, 375));
    cmdDelete = makeButton(client, "cmdDelete", tr("&Delete"), twipsRect(5880, 1440, 855, 375));
    cmdPurge = makeButton(client, "cmdPurge", tr("Purge"), twipsRect(5880, 1920, 855, 375));
    cmdMinimise = makeButton(client, "cmdMinimise", tr("&Minimise"), twipsRect(5880, 2400, 855, 375));
    cmdHelp = makeButton(client, "cmdHelp", tr("Help"), twipsRect(5880, 2880, 855, 375));
    connect(cmdMinimise, &QPushButton::clicked, this, &frmDesktop::cmdMinimise_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmDesktop::cmdHelp_Click);
    connect(cmdPurge, &QPushButton::clicked, this, &frmDesktop::cmdPurge_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmDesktop::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmDesktop::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmDesktop::cmdDelete_Click);
    connect(new ListDoubleClick(ListView1), &ListDoubleClick::DblClick, this, &frmDesktop::ListView1_DblClick);
    DesktopKeys::attach(this, ListView1, {cmdAdd, cmdDelete, cmdMinimise});

    QWidget *order[] = {Calendar1, cmdToday,  ListView1, chkAutoLaunch, cmdAdd,
                        cmdEdit,   cmdDelete, cmdPurge,  cmdMinimise,   cmdHelp};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    createSettingsButton(client);

    setFixedSize(sizeHint());

    // What the controls would show had they been there from the load on; the entry has been
    // written already.
    {
        const QSignalBlocker quiet(chkAutoLaunch);
        chkAutoLaunch->setChecked(m_autoLaunch);
    }
    if (m_calendarValue.isValid())
        setCalendarValue(m_calendarValue);
}

void frmDesktop::setVisible(bool visible)
{
    if (visible)
        createControls();
    QWidget::setVisible(visible);
}

void frmDesktop::Form_Load()
{
    setWindowTitle(AppInfo::AppTitle);
    ExePath = m_services.executablePath;

    setCalendarToToday();
    m_scheduler->nextReminder().Index = 0;
    ShellTrayAdd();
    HookWindow(WindowHandles::handleOf(this));
    m_scheduler->FindNextReminder();
    refreshTip();
    Timer1->start();
    m_folderWatcher = new DataFolderWatcher(m_services.dataDirectory, [this] { return watchedFiles(); }, this);
    connect(m_folderWatcher, &DataFolderWatcher::changed, this, &frmDesktop::dataFolderChanged);
    // Checking the box writes the entry again with this copy's path; the box comes later.
    m_autoLaunch = AutoLaunch::autoLaunchEntryExists();
    if (chkAutoLaunch)
        chkAutoLaunch->setChecked(m_autoLaunch);
    else if (m_autoLaunch)
        AutoLaunch::EnableAutoLaunch(ExePath);

    if (m_services.shell) {
        m_services.shell->setAvailabilityHandler([this](bool available) { trayAvailabilityChanged(available); });
    }
    m_timerRule.minimised();
    // Nowhere to double-click: the taskbar or the overview stands for the notification area.
    if (m_withoutTray)
        showToMinimise();
    // Reading the theme would hold back the icon's first paint, which waits for the event loop.
    QTimer::singleShot(ThemeIconDelay, this, &frmDesktop::takeThemeIcon);
    m_repeating->readSoon(ThemeIconDelay);
}

void frmDesktop::takeThemeIcon()
{
    // The theme's icon, where there is one, is what the user ends up seeing, as if it had been
    // there from the start.
    const QIcon themed = AppIcon::fromTheme();
    if (themed.isNull() || m_unloaded)
        return;
    setWindowIcon(themed);
    m_trayIconRecord.hIcon = NotifyIcon::iconHandle(themed);
    if (m_services.shell) {
        TrayIconRecord change = m_trayIconRecord;
        change.uFlags = NotifyIcon::NIF_ICON;
        m_services.shell->Shell_NotifyIconA(NotifyIcon::NIM_MODIFY, change);
    }
}

QDate frmDesktop::today() const
{
    return m_services.clock ? m_services.clock->today() : QDate::currentDate();
}

void frmDesktop::setCalendarToToday()
{
    setCalendarValue(today());
}

void frmDesktop::setCalendarValue(const QDate &date)
{
    if (!Calendar1) {
        m_calendarValue = date;
        return;
    }
    try {
        Calendar1->setValue(date);
    } catch (const CalendarError &) {
        // Only a host that refuses the change raises here; the window has none.
    }
}

void frmDesktop::Calendar1_DateChange(QDate, QDate NewDate)
{
    lblDate->setText(DateText::longDate(NewDate));
    lblDate->adjustSize();
    m_dayFiles = DayFiles(QDate(Calendar1->Year(), Calendar1->Month(), Calendar1->Day()));
    ListView1->LoadDayItems(m_services.dataDirectory, m_dayFiles);
    if (m_folderWatcher)
        m_folderWatcher->retarget();
}

void frmDesktop::cmdMinimise_Click()
{
    setCalendarToToday();
    m_scheduler->FindNextReminder();
    Timer1->start();
    m_timerRule.minimised();
    putAway();
}

void frmDesktop::putAway()
{
    // A tray host that came or went since the last time is taken into account.
    setWindowKind(!m_services.shell || !m_services.shell->isAvailable());
    if (m_withoutTray)
        showMinimized();
    else
        hide();
}

void frmDesktop::setWindowKind(bool withoutTray)
{
    // A fixed dialog frame with a close box only. With a notification area the window has no
    // taskbar entry; without one it keeps it, so that it can be minimised and found again.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    flags |= withoutTray ? (Qt::Window | Qt::WindowMinimizeButtonHint) : Qt::Tool;
    m_withoutTray = withoutTray;
    // Qt adds the system menu to any window with buttons. Setting flags again hides the window,
    // and a window shown anew cannot be minimised on Wayland: only a change of kind may do that.
    if (flags != (windowFlags() & ~Qt::WindowSystemMenuHint))
        setWindowFlags(flags); // hides the window; callers show it as they need
}

void frmDesktop::trayAvailabilityChanged(bool available)
{
    // Hidden in a tray that has gone, the window would be out of reach: bring it back minimised.
    if (available || m_unloaded || isVisible())
        return;
    setWindowKind(true);
    showToMinimise();
}

void frmDesktop::showToMinimise()
{
    // Shown, then minimised once on screen: Qt maps a window before it asks for the minimised
    // state, and a window manager still taking the window in misses the request.
    show();
    m_minimiseWhenExposed = true;
    windowHandle()->installEventFilter(this);
}

TimerRule::Situation frmDesktop::situation() const
{
    TimerRule::Situation now;
    now.windowVisible = isVisible();
    now.windowActive = QApplication::activeWindow() == this;
    now.applicationState = m_applicationState;
    now.dialogActive = ownWindowActive();
    return now;
}

bool frmDesktop::ownWindowActive() const
{
    // Dialogs, their notices and the help window are owned by this window; the icon's menu is
    // not a dialog, and the alert belongs to no window.
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == this || active->windowType() == Qt::Popup)
        return false;
    for (const QWidget *owner = active->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == this)
            return true;
    }
    return false;
}

void frmDesktop::applyTimerRule()
{
    if (m_unloaded)
        return;
    const TimerRule::Situation now = situation();
    qCDebug(lcTimerRule, "visible %d active %d application %d dialog %d minimised %d watching %d", now.windowVisible,
            now.windowActive, int(now.applicationState), now.dialogActive, isMinimized(), m_timerRule.watching());
    switch (m_timerRule.next(now)) {
    case TimerRule::Step::Keep:
        break;
    case TimerRule::Step::Watch:
        // The scheduler watches today all the same; the calendar follows unless a dialog works
        // on the date it shows.
        followDay(today());
        m_scheduler->FindNextReminder();
        Timer1->start();
        break;
    case TimerRule::Step::Attend:
        Timer1->stop();
        break;
    }
}

void frmDesktop::cmdToday_Click()
{
    setCalendarToToday();
}

void frmDesktop::chkAutoLaunch_Click()
{
    if (chkAutoLaunch->isChecked())
        AutoLaunch::EnableAutoLaunch(ExePath);
    else
        AutoLaunch::DisableAutoLaunch();
}

void frmDesktop::cmdPurge_Click()
{
    const QDate selected = Calendar1->Value();
    QMessageBox ask(QMessageBox::Question, AppInfo::AppTitle, Purge::question(selected),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::No);
    // Modal to this window only: an alert shown meanwhile stays answerable.
    ask.setWindowModality(Qt::WindowModal);
    if (ask.exec() != QMessageBox::Yes)
        return;

    const Purge::Result result = Purge::purgeBefore(m_services.dataDirectory, selected);
    // With a later day selected, today's dated file is among the purged.
    todayItemsChanged();
    repaint();

    QMessageBox done(QMessageBox::Information, AppInfo::AppTitle, Purge::doneMessage(selected),
                     QMessageBox::Ok, this);
    done.setWindowModality(Qt::WindowModal);
    done.exec();
    const QString failures = Purge::failureReport(result);
    if (!failures.isEmpty()) {
        QMessageBox stayed(QMessageBox::Warning, AppInfo::AppTitle, failures, QMessageBox::Ok, this);
        // File names come from the folder, not from us: never read as markup.
        stayed.setTextFormat(Qt::PlainText);
        stayed.setWindowModality(Qt::WindowModal);
        stayed.exec();
    }
}

QString frmDesktop::helpFile() const
{
    return m_services.helpFile.isEmpty() ? AppInfo::helpFilePath() : m_services.helpFile;
}

void frmDesktop::cmdHelp_Click()
{
    HelpViewer::showContext(helpFile(), 2, this);
}

void frmDesktop::mnuHelpContent_Click()
{
    HelpViewer::showContents(helpFile(), this);
}

void frmDesktop::mnuAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmDesktop::cmdAdd_Click()
{
    if (ItemCommands::addItem({ListView1, Calendar1->Value(), m_dayFiles, m_services.dataDirectory}, this))
        todayItemsChanged();
}

void frmDesktop::newReminderFromTray()
{
    // A dialog already open would lose its rows under a second one: it comes forward instead.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else if (isVisible()) {
        cmdAdd->click();
    } else if (const QDate added = TrayNewReminder::add(today(), m_services.dataDirectory); added.isValid()) {
        datedItemsAdded(added);
    }
}

void frmDesktop::cmdEdit_Click()
{
    const ItemDay day{ListView1, Calendar1->Value(), m_dayFiles, m_services.dataDirectory};
    if (RepeatingRowActions::onOccurrence(day) ? RepeatingRowActions(*m_repeating).editRow(day, this) : ItemCommands::editItem(day, this))
        todayItemsChanged();
}

void frmDesktop::cmdDelete_Click()
{
    const ItemDay day{ListView1, Calendar1->Value(), m_dayFiles, m_services.dataDirectory};
    if (RepeatingRowActions::onOccurrence(day) ? RepeatingRowActions(*m_repeating).deleteRow(day, this) : ItemCommands::deleteItem(day))
        todayItemsChanged();
}

void frmDesktop::ListView1_DblClick()
{
    const ItemDay day{ListView1, Calendar1->Value(), m_dayFiles, m_services.dataDirectory};
    if (RepeatingRowActions::onOccurrence(day) ? RepeatingRowActions(*m_repeating).editRow(day, this) : ItemCommands::doubleClick(day, this))
        todayItemsChanged();
}

void frmDesktop::todayItemsChanged()
{
    // Our own change: its file events tell nothing new.
    if (m_folderWatcher)
        m_folderWatcher->acknowledge();
    if (m_services.sync)
        m_services.sync->itemsChanged();
    // A dialog may have written a repeating item: the watcher, told it was ours, will not say.
    if (m_repeating->reload() && ListView1)
        ListView1->LoadDayItems(m_services.dataDirectory, m_dayFiles);
    // The change may concern any date; reading the watched day's four files again is cheap.
    m_scheduler->todayItemsChanged();
    if (m_marks)
        m_marks->itemsChanged(true);
    refreshTip();
}

void frmDesktop::addSettingsToTrayMenu(QAction *before)
{
    auto *settings = new QAction(tr("Settings..."), m_trayMenu);
    settings->setObjectName(QStringLiteral("mnuTraySettings"));
    connect(settings, &QAction::triggered, this, &frmDesktop::openSettings);
    m_trayMenu->insertAction(before, settings);
}

void frmDesktop::addSyncToTrayMenu(QAction *before)
{
    SyncController *sync = m_services.sync;
    if (!sync)
        return;
    // Present only while sync is on: without a server there is nothing it could do.
    auto *syncNow = new QAction(tr("Sync now"), m_trayMenu);
    syncNow->setObjectName(QStringLiteral("mnuTraySyncNow"));
    syncNow->setVisible(sync->isOn());
    connect(syncNow, &QAction::triggered, sync, &SyncController::syncNow);
    connect(sync, &SyncController::availabilityChanged, syncNow, &QAction::setVisible);
    connect(sync, &SyncController::statusChanged, this, &frmDesktop::syncStatusChanged);
    m_trayMenu->insertAction(before, syncNow);
    // The tip has room for the start of the status only: the choice it waits for is here.
    m_syncDeletions = new QAction(tr("Items deleted on the server..."), m_trayMenu);
    m_syncDeletions->setObjectName(QStringLiteral("mnuTraySyncDeletions"));
    m_syncDeletions->setVisible(false);
    connect(m_syncDeletions, &QAction::triggered, this, &frmDesktop::askAboutDeletions);
    m_trayMenu->insertAction(before, m_syncDeletions);
}

void frmDesktop::askAboutDeletions()
{
    SyncController *sync = m_services.sync;
    const int held = sync ? sync->deletionsHeld() : 0;
    if (held == 0)
        return;
    QMessageBox ask(QMessageBox::Question, AppInfo::AppTitle,
                    tr("The calendar no longer lists %n of the items of the last sync; nothing was deleted here. "
                       "Were they deleted on the server on purpose?", nullptr, held),
                    QMessageBox::NoButton, isVisible() ? this : nullptr);
    ask.setInformativeText(tr("Kept, they stay here, and each sync stops here until you choose."));
    QPushButton *deleteHere = ask.addButton(tr("&Delete them here too"), QMessageBox::DestructiveRole);
    ask.setDefaultButton(ask.addButton(tr("&Keep them"), QMessageBox::RejectRole));
    ask.exec();
    // Nothing where a sync started meanwhile: what it finds is asked anew.
    if (ask.clickedButton() == deleteHere)
        sync->acceptDeletions();
}

void frmDesktop::syncStatusChanged()
{
    if (m_syncDeletions)
        m_syncDeletions->setVisible(m_services.sync && m_services.sync->deletionsHeld() > 0);
    refreshTip();
}

void frmDesktop::refreshTip()
{
    const QString status = m_services.sync ? m_services.sync->status() : QString();
    const auto field = NotifyIcon::tipField(TrayTip::text(m_scheduler->upcoming(), today(), status));
    if (field == m_trayIconRecord.szTip)
        return;
    m_trayIconRecord.szTip = field;
    if (m_services.shell && !m_unloaded && m_trayIconRecord.hWnd != 0)
        m_services.shell->Shell_NotifyIconA(NotifyIcon::NIM_MODIFY, m_trayIconRecord);
}

void frmDesktop::createSettingsButton(QWidget *client)
{
    // Below Help, in the room left at the column's foot.
    cmdSettings = makeButton(client, "cmdSettings", tr("&Settings"), twipsRect(5880, 3330, 855, 375));
    connect(cmdSettings, &QPushButton::clicked, this, &frmDesktop::openSettings);
    setTabOrder(cmdHelp, cmdSettings);
}

void frmDesktop::openSettings()
{
    ReminderSettings settings;
    frmSettings dialog(settings, nullptr, isVisible() ? this : nullptr, m_services.sync);
    dialog.exec();
}

void frmDesktop::datedItemsAdded(const QDate &date)
{
    // Our own change: its file events tell nothing new.
    if (m_folderWatcher)
        m_folderWatcher->acknowledge();
    if (m_services.sync)
        m_services.sync->itemsChanged();
    if (ListView1 && m_dayFiles == DayFiles(date))
        ListView1->LoadDayItems(m_services.dataDirectory, m_dayFiles);
    if (m_marks)
        m_marks->itemsChanged(false);
    if (date == today())
        todayItemsChanged();
}

void frmDesktop::dataFolderChanged()
{
    if (m_unloaded)
        return;
    // Another program's change goes up too; one a sync brought down makes a quick sync that
    // finds nothing to do.
    if (m_services.sync)
        m_services.sync->itemsChanged();
    const bool repeatingRead = m_repeating->reload();
    if (m_marks)
        m_marks->itemsChanged(repeatingRead);
    if (ListView1) {
        // A dialog open on the list keeps its row numbers until it closes.
        if (QApplication::activeModalWidget()) {
            if (!m_listReload) {
                m_listReload = new QTimer(this);
                m_listReload->setSingleShot(true);
                m_listReload->setInterval(DataFolderWatcher::SettleMs);
                connect(m_listReload, &QTimer::timeout, this, [this] {
                    if (QApplication::activeModalWidget())
                        m_listReload->start();
                    else if (!m_unloaded)
                        ListView1->LoadDayItems(m_services.dataDirectory, m_dayFiles);
                });
            }
            m_listReload->start();
        } else {
            ListView1->LoadDayItems(m_services.dataDirectory, m_dayFiles);
        }
    }
    m_scheduler->todayItemsChanged();
    refreshTip();
}

QStringList frmDesktop::watchedFiles() const
{
    const DayFiles todays(today());
    QStringList names{RepeatingStore::FolderName};
    for (const ItemKind kind : {Daily, Weekly, Monthly, Yearly}) {
        names << todays[kind];
        if (ListView1 && !m_dayFiles[kind].isEmpty() && m_dayFiles[kind] != todays[kind])
            names << m_dayFiles[kind];
    }
    // The calendar marks the shown month's days from their files.
    if (Calendar1) {
        names << MonthMarks::fileNames(Calendar1->Year(), Calendar1->Month());
        names.removeDuplicates();
    }
    return names;
}

void frmDesktop::mnuExit_Click()
{
    close();
}

void frmDesktop::Timer1_Timer()
{
    m_scheduler->Timer1_Timer();
    // Midnight and each alert move the next reminder on.
    refreshTip();
}

void frmDesktop::followDay(const QDate &date)
{
    if (Calendar1)
        Calendar1->setToday(date);
    // A new day: its files are the ones to watch, whatever the calendar shows.
    if (m_folderWatcher)
        m_folderWatcher->retarget();
    // An item dialog adds its row to the list of the date it was opened on.
    if (QApplication::activeModalWidget())
        return;
    setCalendarValue(date);
}

void frmDesktop::setTimerEnabled(bool enabled)
{
    if (enabled)
        Timer1->start();
    else
        Timer1->stop();
}

bool frmDesktop::timerEnabled() const
{
    return Timer1->isActive();
}

void frmDesktop::closeEvent(QCloseEvent *event)
{
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) {
        event->ignore();
        return;
    }
    m_scheduler->RecordWatched(timerEnabled());
    Timer1->stop();
    event->accept();
    emit unloaded();
}

void frmDesktop::Form_Unload(int &Cancel)
{
    if (!m_unloaded) {
        RemoveTrayIcon();
        UnhookWindow();
        m_unloaded = true;
    }
    Cancel = 0;
}

void frmDesktop::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring the window from minimised sends a spontaneous show while it is still hidden,
    // before its controls and its size exist; the place is chosen when it really opens.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        if (QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void frmDesktop::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Minimised by the window manager, restored, or left for another program: the timer rule
    // decides once things have settled.
    if (m_settle && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange))
        m_settle->start();
}

bool frmDesktop::eventFilter(QObject *watched, QEvent *event)
{
    if (m_minimiseWhenExposed && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        m_minimiseWhenExposed = false;
        windowHandle()->removeEventFilter(this);
        // Whatever activation came with the first showing is the desktop's, not the user's.
        QTimer::singleShot(0, this, [this] {
            m_timerRule.minimised();
            showMinimized();
        });
    }
    return QWidget::eventFilter(watched, event);
}

bool frmDesktop::event(QEvent *event)
{
    if (m_settle && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        m_settle->start();
    return QWidget::event(event);
}

void frmDesktop::ShellTrayAdd()
{
    using namespace NotifyIcon;
    m_trayIconRecord.cbSize = sizeof(TrayIconRecord);
    m_trayIconRecord.hWnd = WindowHandles::handleOf(this);
    m_trayIconRecord.uID = TrayIconId;
    m_trayIconRecord.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayIconRecord.uCallbackMessage = TrayCallbackMessage;
    m_trayIconRecord.hIcon = iconHandle(windowIcon());
    m_trayIconRecord.szTip = tipField(AppInfo::AppTitle);
    if (m_services.shell) {
        m_services.shell->setIconMenu(m_trayIconRecord.hWnd, m_trayIconRecord.uID, m_trayMenu);
        m_services.shell->Shell_NotifyIconA(NIM_ADD, m_trayIconRecord);
    }
}

void frmDesktop::RemoveTrayIcon()
{
    if (m_services.shell) {
        m_services.shell->Shell_NotifyIconA(NotifyIcon::NIM_DELETE, m_trayIconRecord);
        m_services.shell->setAvailabilityHandler({});
    }
}

void frmDesktop::HookWindow(std::uint32_t hWnd)
{
    m_hook->HookWindow(hWnd);
}

void frmDesktop::UnhookWindow()
{
    m_hook->UnhookWindow();
}

void frmDesktop::ProcMsg(std::uint32_t, std::uint32_t uMsg, std::int32_t, std::int32_t lParam)
{
    if (uMsg == TrayCallbackMessage && lParam == MouseMessage::WM_LBUTTONDBLCLK)
        openWindow();
}

void frmDesktop::openWindow()
{
    Timer1->stop();
    m_timerRule.opened();
    // Open but perhaps behind other programs, or under one of its dialogs: bring it forward
    // as it is, with the dialog on top.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    if (!isVisible()) {
        // X11 keeps the minimised state of the last showing as the hint for the next one when
        // the window manager restored the window meanwhile: set it to normal explicitly.
        setWindowState(windowState() | Qt::WindowMinimized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
    } else if (DisplayServer::isWayland()) {
        // Wayland has no request to restore a minimised window or to raise one, and a minimised
        // window still counts as shown, even as active for a moment: shown anew, it comes on top.
        hide();
    }
    showNormal();
    raise();
    activateWindow();
}

void frmDesktop::trayExit()
{
    // A dialog open over the window is finished first (its changes may not be thrown away):
    // show it instead of ending under it.
    if (QApplication::activeModalWidget()) {
        openWindow();
        return;
    }
    mnuExit_Click();
}
