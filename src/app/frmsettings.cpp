/*
 * Runs the dialog that edits the reminder settings and the calendar server account. The
 * constructor fills the controls from the stored values, and nothing is written back until OK.
 * accept() stores the reminder choices first, then clears the account or checks the typed one,
 * stores a typed password and at last saves the account; a step that fails leaves its reason in
 * lblFind and the dialog open. Finding calendars and storing a password report through callbacks,
 * with m_finding and m_storing marking work under way. m_account stays as it was loaded, so later
 * steps can tell what was set before the user typed.
 */
#include "frmsettings.h"

#include "appinfo.h"
#include "noticebox.h"
#include "remindersettings.h"
#include "screenfit.h"
#include "syncaddress.h"
#include "synccontroller.h"
#include "syncmodule.h"
#include "syncservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// One notice per program run: the file stays as it is, and so would the notice.
bool problemReported = false;

// An address typed without a scheme means HTTPS: plain HTTP is for this machine only.
QUrl serverUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    return url.scheme().isEmpty() ? QUrl(QStringLiteral("https://") + text) : url;
}

// The buddy is what makes the caption's accelerator work: Alt with the letter after "&" moves the
// focus to that field. The parent owns the label.
QLabel *makeLabel(const QString &caption, const char *name, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

// Asks for room for all the choices, and takes less where the screen has no more: the rest
// scrolls, and OK and Cancel stay in reach below.
class ChoicesScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        // With choices of 400 x 300 and a bar 16 wide this asks for 416 x 300, so the bar can
        // appear without covering anything.
        return widget() ? widget()->sizeHint() + QSize(scrollBarRoom(), 0) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        // The width may not shrink below what the choices need, as there is no horizontal bar to
        // reach the rest. The height may go down to four lines of text, which is what lets the
        // dialog fit a low screen.
        return QSize(widget()->minimumSizeHint().width() + scrollBarRoom(), fontMetrics().height() * 4);
    }

protected:
    bool event(QEvent *event) override
    {
        // The choices changed their size: the dialog asks anew how large it should be.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::event(event);
    }

private:
    // Room for the bar beside the choices, so that they never need a horizontal one.
    int scrollBarRoom() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

// The settings are held by reference and must outlive the dialog. The sync controller may be null:
// the account can still be edited then, but nothing is told of the change.
frmSettings::frmSettings(ReminderSettings &settings, NoticeBox *notices, QWidget *parent, SyncController *sync)
    : QDialog(parent)
    , m_settings(settings)
    , m_notices(notices)
    , m_sync(sync)
    , chkSound(new QCheckBox(tr("&Play a sound with each reminder"), this))
    , lblSnooze(new QLabel(tr("&Snooze time the alert starts with:"), this))
    , cboSnooze(new QComboBox(this))
    , chkMissed(new QCheckBox(tr("Show reminders &missed while the program was not running"), this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Settings - %1").arg(AppInfo::AppTitle));
    chkSound->setObjectName(QStringLiteral("chkSound"));
    lblSnooze->setObjectName(QStringLiteral("lblSnooze"));
    cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    chkMissed->setObjectName(QStringLiteral("chkMissed"));
    buttons->setObjectName(QStringLiteral("buttons"));
    lblSnooze->setBuddy(cboSnooze);
    // The minutes go in as item data. Selecting and reading back use that number, never the
    // caption, which is translated.
    for (const int minutes : ReminderSettings::SnoozeChoices)
        cboSnooze->addItem(tr("%1 min").arg(minutes), minutes);
    // Must come before the layout and the tab order below: it creates chkSync, grpServer and the
    // fields in it, which both of them use.
    createServerGroup();

    auto *snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(lblSnooze);
    snoozeRow->addWidget(cboSnooze);
    snoozeRow->addStretch();
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *choices = new QWidget;
    choices->setObjectName(QStringLiteral("choices"));
    auto *choicesLayout = new QVBoxLayout(choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    choicesLayout->addWidget(chkSound);
    choicesLayout->addLayout(snoozeRow);
    choicesLayout->addWidget(chkMissed);
    choicesLayout->addSpacing(8);
    choicesLayout->addWidget(chkSync);
    choicesLayout->addWidget(grpServer);
    choicesLayout->addStretch();
    scrChoices = new ChoicesScrollArea(this);
    scrChoices->setObjectName(QStringLiteral("scrChoices"));
    scrChoices->setFrameShape(QFrame::NoFrame);
    scrChoices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrChoices->setWidgetResizable(true);
    scrChoices->setWidget(choices);
    auto *layout = new QVBoxLayout(this);
    // The stretch gives all spare height to the choices, and the button row keeps its own height
    // beneath them.
    layout->addWidget(scrChoices, 1);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmSettings::reject);

    // The buttons were made first; they come last.
    QWidget *order[] = {chkSound, cboSnooze, chkMissed, chkSync, txtServer, txtUser, txtPassword,
                        cboCalendar, cmdFindCalendars, cmdSyncNow, cmdAcceptDeletions, buttons};
    // Links each control to the one before it, so the array's order is the tab order. A new
    // control belongs in the array at its place on the screen.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    chkSound->setChecked(m_settings.soundOn());
    cboSnooze->setCurrentIndex(cboSnooze->findData(m_settings.snoozeMinutes()));
    chkMissed->setChecked(m_settings.missedRemindersOn());
}

frmSettings::~frmSettings() = default;

void frmSettings::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // size the user gave the window is then kept.
    if (!event->spontaneous())
        fitToContents(false);
    QDialog::showEvent(event);
}

bool frmSettings::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A notice or the held deletions' row came into the choices.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fitToContents(true);
    return handled;
}

// Sizes the dialog to its contents within the screen. With a hint of 420 x 700 and 1280 x 600
// available, the first show gives 420 x 600. With growOnly and a present size of 500 x 400 the
// result is 500 x 600: neither side ever shrinks.
void frmSettings::fitToContents(bool growOnly)
{
    QSize wanted = sizeHint();
    if (const QScreen *screen = this->screen()) {
        // The window manager's frame takes its part of the screen too; ScreenFit trims the rest.
        const QSize room = screen->availableGeometry().size();
        wanted = wanted.boundedTo(room);
    }
    if (growOnly)
        wanted = wanted.expandedTo(size());
    // Without a real change there is no resize and no move, so a layout request that alters
    // nothing leaves the window alone.
    if (wanted != size()) {
        resize(wanted);
        if (growOnly) {
            ScreenFit::fit(this);
            // Grown where the window manager placed it, it may now reach past the screen's
            // edge: it moves up as far as it grew, keeping OK and Cancel in reach.
            if (const QScreen *screen = this->screen()) {
                const QRect frame = frameGeometry();
                // The move is the difference between the two frames applied to pos(): if the kept
                // frame starts 100 pixels higher, the window goes up by 100.
                const QRect inside = ScreenFit::keptInside(frame, screen->availableGeometry());
                if (inside != frame)
                    move(pos() + (inside.topLeft() - frame.topLeft()));
            }
        }
    }
}

// Creates the server controls, fills them from the stored account and connects them last. The
// constructor lays out chkSync and grpServer afterwards.
void frmSettings::createServerGroup()
{
    m_account = SyncAccount::load(m_settings.fileName());

    chkSync = new QCheckBox(tr("S&ync the items with a calendar server"), this);
    chkSync->setObjectName(QStringLiteral("chkSync"));
    grpServer = new QGroupBox(tr("Calendar server"), this);
    grpServer->setObjectName(QStringLiteral("grpServer"));

    txtServer = new QLineEdit(grpServer);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtServer->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    txtServer->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    txtUser = new QLineEdit(grpServer);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(grpServer);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cboCalendar = new QComboBox(grpServer);
    cboCalendar->setObjectName(QStringLiteral("cboCalendar"));
    cboCalendar->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmdFindCalendars = new QPushButton(tr("&Find calendars"), grpServer);
    cmdFindCalendars->setObjectName(QStringLiteral("cmdFindCalendars"));
    // In a dialog a push button is an auto-default one unless told otherwise, and Enter in a text
    // field could then press it instead of OK.
    cmdFindCalendars->setAutoDefault(false);
    lblFind = new QLabel(grpServer);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    // Errors shown here may carry text from outside the program; as plain text, any markup in them
    // is displayed and not interpreted.
    lblFind->setTextFormat(Qt::PlainText);
    lblFind->setWordWrap(true);
    cmdSyncNow = new QPushButton(tr("Sync &now"), grpServer);
    cmdSyncNow->setObjectName(QStringLiteral("cmdSyncNow"));
    cmdSyncNow->setAutoDefault(false);
    lblSyncStatus = new QLabel(grpServer);
    lblSyncStatus->setObjectName(QStringLiteral("lblSyncStatus"));
    lblSyncStatus->setTextFormat(Qt::PlainText);
    lblSyncStatus->setWordWrap(true);
    // The choice a sync that held back deletions leaves to the user; keeping them is leaving
    // the button alone, and the next sync stops the same way.
    lblDeletions = new QLabel(tr("If they were deleted on the server on purpose:"), grpServer);
    lblDeletions->setObjectName(QStringLiteral("lblDeletions"));
    cmdAcceptDeletions = new QPushButton(tr("&Delete them here too"), grpServer);
    cmdAcceptDeletions->setObjectName(QStringLiteral("cmdAcceptDeletions"));
    cmdAcceptDeletions->setAutoDefault(false);
    lblServer = makeLabel(tr("Server &address:"), "lblServer", txtServer, grpServer);
    lblUser = makeLabel(tr("&User name:"), "lblUser", txtUser, grpServer);
    lblPassword = makeLabel(tr("Pass&word:"), "lblPassword", txtPassword, grpServer);
    lblCalendar = makeLabel(tr("&Calendar:"), "lblCalendar", cboCalendar, grpServer);

    // Screen readers name a field by its label; these say it without the accelerator.
    txtServer->setAccessibleName(tr("Server address"));
    txtUser->setAccessibleName(tr("User name"));
    txtPassword->setAccessibleName(tr("Password"));
    cboCalendar->setAccessibleName(tr("Calendar"));

    auto *calendarRow = new QHBoxLayout;
    calendarRow->addWidget(cboCalendar, 1);
    calendarRow->addWidget(cmdFindCalendars);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(cmdSyncNow);
    statusRow->addWidget(lblSyncStatus, 1);
    auto *deletionsRow = new QHBoxLayout;
    deletionsRow->addWidget(lblDeletions);
    deletionsRow->addWidget(cmdAcceptDeletions);
    deletionsRow->addStretch();
    auto *grid = new QGridLayout(grpServer);
    grid->addWidget(lblServer, 0, 0);
    grid->addWidget(txtServer, 0, 1);
    grid->addWidget(lblUser, 1, 0);
    grid->addWidget(txtUser, 1, 1);
    grid->addWidget(lblPassword, 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    grid->addWidget(lblCalendar, 3, 0);
    grid->addLayout(calendarRow, 3, 1);
    grid->addWidget(lblFind, 4, 1);
    grid->addLayout(statusRow, 5, 0, 1, 2);
    grid->addLayout(deletionsRow, 6, 0, 1, 2);

    txtServer->setText(m_account.server.toString());
    txtUser->setText(m_account.user);
    // The stored calendar is the one entry until a search is made, so OK works without searching
    // again. One stored without a name shows its address.
    if (m_account.calendar.isValid())
        cboCalendar->addItem(m_account.calendarName.isEmpty() ? m_account.calendar.toString() : m_account.calendarName,
                             m_account.calendar);
    // Set before toggled is connected: syncToggled() would otherwise run here and ask for the
    // focus. The group's state is therefore set by hand on the next line.
    chkSync->setChecked(m_account.isSet());
    grpServer->setEnabled(m_account.isSet());
    if (m_account.isSet()) {
        if (SyncService *service = syncService()) {
            service->readPassword(m_account, this, [this](const QString &error, const QString &password) {
                if (!error.isEmpty() || password.isEmpty())
                    return;
                // The password is kept aside and the field stays empty, with a placeholder as the
                // hint. An empty field at OK can then mean that the password is unchanged.
                m_storedPassword = password;
                txtPassword->setPlaceholderText(tr("(kept in the keyring)"));
            });
        }
    }

    connect(chkSync, &QCheckBox::toggled, this, &frmSettings::syncToggled);
    connect(cmdFindCalendars, &QPushButton::clicked, this, &frmSettings::findCalendars);
    // Without a controller these two buttons stay unconnected; showSyncStatus() disables the first
    // and hides the second.
    if (m_sync) {
        connect(cmdSyncNow, &QPushButton::clicked, m_sync, &SyncController::syncNow);
        connect(cmdAcceptDeletions, &QPushButton::clicked, m_sync, &SyncController::acceptDeletions);
        connect(m_sync, &SyncController::statusChanged, this, &frmSettings::showSyncStatus);
        connect(m_sync, &SyncController::availabilityChanged, this, &frmSettings::showSyncStatus);
    }
    showSyncStatus();
}

void frmSettings::syncToggled(bool on)
{
    grpServer->setEnabled(on);
    if (on)
        txtServer->setFocus();
}

// Checks the typed address, then starts a search whose callback refills the calendar list. Each
// refusal ends in lblFind and starts nothing.
void frmSettings::findCalendars()
{
    const QUrl url = serverUrl(txtServer->text());
    if (!url.isValid() || url.host().isEmpty()) {
        lblFind->setText(tr("Type the server's address first."));
        return;
    }
    if (const QString refusal = SyncAddress::refusalOf(url); !refusal.isEmpty()) {
        lblFind->setText(refusal);
        return;
    }
    SyncService *service = syncService();
    if (!service)
        return;
    // The stored password belongs to the loaded server and user. If either was changed, an empty
    // field is passed on as an empty password, so the old one never goes to another server.
    const bool sameAccount = url == m_account.server && txtUser->text().trimmed() == m_account.user;
    const QString password = txtPassword->text().isEmpty() && sameAccount ? m_storedPassword : txtPassword->text();

    delete m_finding;
    lblFind->setText(tr("Looking for calendars..."));
    // Off until the callback runs, so a second click cannot start a search beside this one.
    cmdFindCalendars->setEnabled(false);
    m_finding = service->findCalendars(url, txtUser->text().trimmed(), password, this,
                                       [this](const QString &error, const QList<CalDavCalendar> &calendars) {
        // Cleared first, on failure too, so that the next search does not delete this one again.
        m_finding = nullptr;
        cmdFindCalendars->setEnabled(true);
        // An error returns before the list is touched: the calendar chosen so far stays chosen.
        if (!error.isEmpty()) {
            lblFind->setText(error);
            return;
        }
        // Taken before clear() drops it. The choice is restored by address, so a calendar renamed
        // on the server is still found; if it is gone, the first entry is selected.
        const QUrl chosen = cboCalendar->currentData().toUrl();
        cboCalendar->clear();
        for (const CalDavCalendar &calendar : calendars)
            cboCalendar->addItem(calendar.displayName.isEmpty() ? calendar.url.path() : calendar.displayName,
                                 calendar.url);
        if (const int index = cboCalendar->findData(chosen); index >= 0)
            cboCalendar->setCurrentIndex(index);
        lblFind->setText(calendars.isEmpty() ? tr("No calendars found for this user.")
                                             : tr("%n calendar(s) found.", nullptr, int(calendars.size())));
    });
}

// Brings the buttons, the deletions row and the status text in line with the controller. It runs
// once while the dialog is built and again at each of the controller's signals.
void frmSettings::showSyncStatus()
{
    // True only with a controller, so the code after the early return below may use m_sync without
    // testing it.
    const bool on = m_sync && m_sync->isOn();
    cmdSyncNow->setEnabled(on);
    const int held = on ? m_sync->deletionsHeld() : 0;
    // Showing the row changes the layout, and event() then lets the open dialog grow to make room
    // for it.
    lblDeletions->setVisible(held > 0);
    cmdAcceptDeletions->setVisible(held > 0);
    if (!on) {
        // "Not syncing." needs a controller and no account at the time the dialog opened; in the
        // other cases the label is empty.
        lblSyncStatus->setText(m_account.isSet() || !m_sync ? QString() : tr("Not syncing."));
        return;
    }
    QString text = m_sync->status();
    const QStringList unheld = m_sync->unheld();
    // Each item left out gets its own line: two of them add three lines to the status, the heading
    // and one for each.
    if (!unheld.isEmpty())
        text += u'\n' + tr("Left on the server only:") + u'\n' + unheld.join(u'\n');
    lblSyncStatus->setText(text);
}

// Reads the account from the fields as they stand at the call. The password is no part of it and
// is stored separately.
SyncAccount frmSettings::typedAccount() const
{
    SyncAccount account;
    account.server = serverUrl(txtServer->text());
    account.user = txtUser->text().trimmed();
    account.calendar = cboCalendar->currentData().toUrl();
    account.calendarName = cboCalendar->currentText();
    return account;
}

// The reminder choices are stored before the sync part is looked at, so they hold even when a bad
// address keeps the dialog open, and a later Cancel does not take them back.
void frmSettings::accept()
{
    // A password is still being stored; its callback will finish the dialog, and a second pass
    // would write it twice.
    if (m_storing)
        return;
    m_settings.setSoundOn(chkSound->isChecked());
    m_settings.setSnoozeMinutes(cboSnooze->currentData().toInt());
    m_settings.setMissedRemindersOn(chkMissed->isChecked());
    reportProblem();

    if (!chkSync->isChecked()) {
        // Unticked with no account stored, there is nothing to clear and the dialog just closes.
        if (m_account.isSet()) {
            QString error;
            if (!SyncAccount::clear(m_settings.fileName(), &error)) {
                lblFind->setText(error);
                return;
            }
            if (m_sync)
                m_sync->accountChanged();
        }
        QDialog::accept();
        return;
    }

    const SyncAccount account = typedAccount();
    // Tested before completeness, so that a refused address gets its own reason and not the advice
    // to choose a calendar.
    if (const QString refusal = SyncAddress::refusalOf(account.server); !refusal.isEmpty()) {
        lblFind->setText(refusal);
        return;
    }
    if (!account.isSet()) {
        lblFind->setText(tr("Choose a calendar: \"Find calendars\" lists those of this user."));
        return;
    }
    // Nothing typed keeps the password already stored, so the account can be saved at once.
    if (txtPassword->text().isEmpty()) {
        storeAccount();
        return;
    }
    SyncService *service = syncService();
    if (!service)
        return;
    setBusy(true);
    // The password goes first and the account is saved only once that worked: a failure here
    // leaves the account on file as it was.
    service->writePassword(account, txtPassword->text(), this, [this](const QString &error) {
        setBusy(false);
        if (!error.isEmpty()) {
            lblFind->setText(tr("The password was not stored: %1").arg(error));
            return;
        }
        // If saving the account fails next, the dialog stays open; with the field empty, another
        // OK goes straight to storeAccount().
        txtPassword->clear();
        storeAccount();
    });
}

void frmSettings::storeAccount()
{
    QString error;
    if (!typedAccount().save(m_settings.fileName(), &error)) {
        lblFind->setText(error);
        return;
    }
    // Told only after the save has succeeded, so the controller is never sent to an account that
    // was not written.
    if (m_sync)
        m_sync->accountChanged();
    // The base class's accept(), which closes the dialog; the override would start the whole
    // sequence again.
    QDialog::accept();
}

// Locks OK while the password is written; Cancel stays usable. Ending the busy state leaves the
// text in lblFind, which the caller replaces if there is an error.
void frmSettings::setBusy(bool busy)
{
    m_storing = busy;
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!busy);
    if (busy)
        lblFind->setText(tr("Storing the password in the keyring..."));
}

// Returns null when there is no service, with the reason already in lblFind, so callers simply
// stop. lblFind must exist before the first call.
SyncService *frmSettings::syncService()
{
    QString error;
    SyncService *service = SyncModule::service(&error);
    if (!service)
        lblFind->setText(error);
    return service;
}

void frmSettings::reportProblem()
{
    const QString problem = m_settings.problem();
    if (problem.isEmpty() || problemReported)
        return;
    // Set before the notice is shown, so that nothing happening while it is open can bring up a
    // second one.
    problemReported = true;
    (m_notices ? *m_notices : NoticeBox::standard())
        .showNotice(this, problem + QStringLiteral("\n\n")
                              + tr("The settings chosen apply until the program ends."));
}
