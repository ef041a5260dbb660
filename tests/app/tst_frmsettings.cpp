/*
 * Drives the settings dialog as a user would, finding its widgets by object name, and checks what
 * ends up in the settings file, the keyring and the running sync. Each test makes its own
 * temporary settings file, fills in or clicks the dialog, then reads the result back through fresh
 * objects or the raw file. The private bus and the keyring daemon on it are shared: they are
 * started once before the tests, and a password stored by one test is read by the next. Tests that
 * need the daemon or a calendar server skip themselves when it is not there.
 */
#include "calendarserver.h"
#include "frmsettings.h"
#include "itemfile.h"
#include "noticebox.h"
#include "privatebus.h"
#include "../sync/radicaleserver.h"
#include "remindersettings.h"
#include "synccontroller.h"
#include "syncmodule.h"
#include "syncpasswordstore.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Keeps the texts in order instead of showing them, so a test can count notices and no window
// waits for a click.
class RecordingNotices : public NoticeBox
{
public:
    void showNotice(QWidget *, const QString &text) override { texts << text; }
    QStringList texts;
};

// Looks through the whole widget tree for the object name and the type together. A miss gives null
// after a warning, and most callers use the result at once, so a widget renamed in the dialog must
// be renamed here too; the warning then names the one that was lost.
template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Returns equal values on each call. The tests depend on that: one stores a password for this
// account and another looks it up with a newly built copy.
SyncAccount workCalendar()
{
    SyncAccount account;
    account.server = QUrl(QStringLiteral("http://127.0.0.1:5232/"));
    account.user = QStringLiteral("ann");
    account.calendar = QUrl(QStringLiteral("http://127.0.0.1:5232/ann/work/"));
    account.calendarName = QStringLiteral("Work");
    return account;
}

// What the keyring holds for the account: {error, password}.
QPair<QString, QString> keyringHolds(const SyncAccount &account)
{
    SyncPasswordStore store;
    // Stays empty until the callback has run, which keeps "not answered yet" apart from an answer
    // with an empty error and an empty password.
    std::optional<QPair<QString, QString>> answer;
    store.read(account, [&answer](const QString &error, const QString &password) { answer = {error, password}; });
    // Waiting runs the event loop, through which the answer can arrive. After 10 seconds the error
    // slot is filled in, so a comparison with an empty error fails instead of hanging.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return {QStringLiteral("no answer"), {}};
    return *answer;
}

// Runs that never end: the dialog only starts them.
struct FakeRunsForDialog
{
    int started = 0;
    SyncController::RunStarter starter()
    {
        // The finish callback is dropped without being called, so a run counts as started and
        // reports no result. The lambda holds this object's address, so the object has to be
        // declared before the controller that uses it, and is then destroyed after it.
        return [this](const QString &, const SyncAccount &, bool, QObject *, std::function<void(const SyncResult &)>) {
            ++started;
        };
    }
};

// Fills the fields as the user does, the calendar as "Find calendars" would.
void typeAccount(frmSettings &dialog, const SyncAccount &account, const QString &password)
{
    child<QCheckBox>(&dialog, "chkSync")->setChecked(true);
    child<QLineEdit>(&dialog, "txtServer")->setText(account.server.toString());
    child<QLineEdit>(&dialog, "txtUser")->setText(account.user);
    child<QLineEdit>(&dialog, "txtPassword")->setText(password);
    auto *calendars = child<QComboBox>(&dialog, "cboCalendar");
    // An item added to an empty combo box becomes the current one, so clearing first makes this
    // calendar the selected one. Its URL travels as the item's data, the name is just the shown
    // text.
    calendars->clear();
    calendars->addItem(account.calendarName, account.calendar);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, except that initTestCase comes
// first and cleanupTestCase last wherever they stand. A slot ending in _data supplies the rows for
// the test of the same name, which runs once per row.
class tst_frmSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsAndStoresTheChoices_data();
    void showsAndStoresTheChoices();
    void unusableFileIsReportedOnce();
    void longTextKeepsOKOnTheScreen();
    void findCalendars_data();
    void findCalendars();
    // In this order: the keyring stops before the last.
    void accountAndPasswordAreStored();
    void emptyPasswordKeepsTheStoredOne();
    void syncTurnedOff();
    void deletionsOnTheServer_data();
    void deletionsOnTheServer();
    void withoutKeyringNothingIsStored();
    void cleanupTestCase();

private:
    // Members are destroyed in reverse order: the keyring process first, then the home folder it
    // writes to, then the bus it is connected to. Keep that order when adding members.
    PrivateBus m_bus;
    QTemporaryDir m_home;
    QProcess m_keyring;
};

void tst_frmSettings::showsAndStoresTheChoices_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK stores") << true;
    QTest::newRow("Cancel leaves") << false;
}

void tst_frmSettings::showsAndStoresTheChoices()
{
    QFETCH(bool, accept);

    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        // Written by an object that is gone before the dialog's settings open the file, so the "30
        // min" shown below has to come from the file.
        ReminderSettings settings(file);
        settings.setSnoozeMinutes(30);
    }
    ReminderSettings settings(file);
    RecordingNotices notices;
    frmSettings dialog(settings, &notices);
    auto *chkSound = child<QCheckBox>(&dialog, "chkSound");
    auto *cboSnooze = child<QComboBox>(&dialog, "cboSnooze");
    auto *chkMissed = child<QCheckBox>(&dialog, "chkMissed");
    QVERIFY(chkSound && cboSnooze && chkMissed);
    QVERIFY(chkSound->isChecked());
    QCOMPARE(cboSnooze->currentText(), QStringLiteral("30 min"));
    QVERIFY(!chkMissed->isChecked());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each choice is moved away from its starting value: sound on to off, snooze 30 to 5 (the
    // first entry), missed reminders off to on. So in the OK row the file must hold off, 5 and on,
    // and in the Cancel row still on, 30 and off.
    chkSound->setChecked(false);
    cboSnooze->setCurrentIndex(0);
    chkMissed->setChecked(true);
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttons");
    // Both ways out are taken as a user takes them; QDialog turns the Escape key into a reject.
    if (accept)
        buttons->button(QDialogButtonBox::Ok)->click();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), accept ? QDialog::Accepted : QDialog::Rejected);

    // As the next start reads them.
    ReminderSettings stored(file);
    QCOMPARE(stored.soundOn(), !accept);
    QCOMPARE(stored.snoozeMinutes(), accept ? 5 : 30);
    QCOMPARE(stored.missedRemindersOn(), accept);
    QVERIFY(notices.texts.isEmpty());
}

// A settings file the program cannot use: one notice, the choices still apply in memory.
void tst_frmSettings::unusableFileIsReportedOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    QVERIFY(QDir().mkpath(file)); // a folder where the file should be
    ReminderSettings settings(file);
    RecordingNotices notices;
    // Both dialogs share one settings object. The second must open with the sound off, although
    // the file could not take it, and must not add a second notice.
    for (int round = 0; round < 2; ++round) {
        frmSettings dialog(settings, &notices);
        // The defaults, then what was chosen in the first round.
        QCOMPARE(child<QCheckBox>(&dialog, "chkSound")->isChecked(), round == 0);
        child<QCheckBox>(&dialog, "chkSound")->setChecked(false);
        dialog.accept();
    }
    QCOMPARE(notices.texts.size(), 1);
    QVERIFY2(notices.texts.at(0).contains(file), qPrintable(notices.texts.at(0)));
    QVERIFY(!settings.soundOn());
}

// A notice longer than the screen is tall: the choices scroll, and OK and Cancel stay on the
// screen below them.
void tst_frmSettings::longTextKeepsOKOnTheScreen()
{
    QTemporaryDir dir;
    ReminderSettings settings(dir.filePath("settings.ini"));
    frmSettings dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect area = dialog.screen()->availableGeometry();
    // Checked before the long text goes in, so that a failure further down can be put down to the
    // text.
    QVERIFY(area.contains(dialog.frameGeometry()));

    QStringList lines;
    for (int line = 1; line <= 80; ++line)
        lines << QStringLiteral("Line %1 of a long reason").arg(line);
    child<QLabel>(&dialog, "lblFind")->setText(lines.join(u'\n'));
    QTest::qWait(50); // the layout's request is posted
    QVERIFY2(area.contains(dialog.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(dialog.x()).arg(dialog.y())
                                                                  .arg(dialog.width()).arg(dialog.height())));
    QPushButton *ok = child<QDialogButtonBox>(&dialog, "buttons")->button(QDialogButtonBox::Ok);
    // The button's own top left corner is mapped to screen coordinates, because its geometry is
    // relative to its parent and could not be compared with the screen area.
    QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint()), ok->size())));
    // The dialog grew for the text, as far as the screen let it.
    QVERIFY(dialog.height() > area.height() / 2);
}

// The Secret Service is asked on a bus of the test's own, never the user's keyring.
void tst_frmSettings::initTestCase()
{
    // Done before the early returns below, so it also holds for the tests that run without a bus
    // or a keyring.
    SyncModule::setFilePath(QStringLiteral(VANTLE_SYNC_MODULE));
    if (!PrivateBus::isInstalled() || !m_bus.start()) {
        // With no private bus the address leads to a socket that does not exist: connecting fails
        // instead of reaching the user's session. The keyring process is then never started, and
        // the tests that need it see that from its state.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        return;
    }
    // Has to happen before the first use of the session bus in this process, as Qt connects once
    // and keeps that connection.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        return;
    // A fresh home and a non-empty password make an unlocked login keyring.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_keyring.setProcessEnvironment(environment);
    // Runs in the child before the daemon's program is loaded. The kernel then sends the daemon
    // SIGTERM when the test process dies, so a crashed test leaves no daemon behind.
    m_keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // In the foreground the daemon stays the very process that QProcess watches, so its state and
    // terminate() apply to the daemon itself. With the unlock option it reads the password from
    // standard input.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY(m_keyring.waitForStarted());
    m_keyring.write("keyring password\n");
    // Closing the channel marks the end of the password for the daemon.
    m_keyring.closeWriteChannel();
    // A started process is not yet a usable service, so wait until the daemon has taken its name
    // on the bus.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 10000);
}

void tst_frmSettings::cleanupTestCase()
{
    m_keyring.terminate();
    m_keyring.waitForFinished();
}

// The keyring gone: the password is stored nowhere, the account neither.
void tst_frmSettings::withoutKeyringNothingIsStored()
{
    // Nothing starts the daemon again, so a test that needs it must be declared before this one.
    // Where it never ran, this does nothing and the checks below apply just the same.
    m_keyring.terminate();
    m_keyring.waitForFinished();

    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    ReminderSettings settings(file);
    frmSettings dialog(settings);
    dialog.show();
    typeAccount(dialog, workCalendar(), QStringLiteral("open sesame"));
    child<QCheckBox>(&dialog, "chkSound")->setChecked(false);
    // The dialog waits for the keyring's answer before it closes. The write fails here, so it
    // stays open and shows the reason, which is why the message is polled for.
    dialog.accept();
    auto *message = child<QLabel>(&dialog, "lblFind");
    QTRY_VERIFY2(message->text().startsWith(QStringLiteral("The password was not stored")),
                 qPrintable(message->text()));
    QVERIFY(dialog.isVisible());
    QVERIFY(!SyncAccount::load(file).isSet());
    // The other choices are kept.
    QVERIFY(!ReminderSettings(file).soundOn());
    // The raw bytes are searched, so the password would be found under whatever key it had been
    // written.
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(!stored.readAll().contains("open sesame"));
}

void tst_frmSettings::findCalendars_data()
{
    // An empty calendar name marks a row where the lookup must fail; the expected message is then
    // not compared.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("told");
    QTest::newRow("found") << RadicaleServer::Password << QStringLiteral("Work") << QStringLiteral("1 calendar(s) found.");
    QTest::newRow("wrong password") << QStringLiteral("not it") << QString() << QString();
}

// Asked of a real server with the typed user and password; the dialog answers while it waits.
void tst_frmSettings::findCalendars()
{
    QFETCH(QString, password);
    QFETCH(QString, calendar);
    QFETCH(QString, told);
    if (!RadicaleServer::isInstalled())
        QSKIP("radicale is not installed");
    RadicaleServer server;
    QVERIFY(server.start());
    QVERIFY(server.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")));

    QTemporaryDir dir;
    ReminderSettings settings(dir.filePath("settings.ini"));
    frmSettings dialog(settings);
    dialog.show();
    child<QCheckBox>(&dialog, "chkSync")->setChecked(true);
    child<QLineEdit>(&dialog, "txtServer")->setText(server.url().toString());
    child<QLineEdit>(&dialog, "txtUser")->setText(RadicaleServer::User);
    child<QLineEdit>(&dialog, "txtPassword")->setText(password);
    auto *find = child<QPushButton>(&dialog, "cmdFindCalendars");
    auto *told_ = child<QLabel>(&dialog, "lblFind");
    find->click();
    // Compared without waiting: the click has to return while the lookup is still going on. The
    // button is off meanwhile, and its coming back on marks the end, for a success and a failure
    // alike.
    QCOMPARE(told_->text(), QStringLiteral("Looking for calendars..."));
    QVERIFY(!find->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(find->isEnabled(), 20000);
    auto *calendars = child<QComboBox>(&dialog, "cboCalendar");
    if (calendar.isEmpty()) {
        // The exact wording of the failure is left open: there must be some message, and it must
        // not claim that anything was found.
        QCOMPARE(calendars->count(), 0);
        QVERIFY(!told_->text().isEmpty());
        QVERIFY2(!told_->text().contains(QStringLiteral("found")), qPrintable(told_->text()));
        return;
    }
    QCOMPARE(told_->text(), told);
    QCOMPARE(calendars->currentText(), calendar);
    QCOMPARE(calendars->currentData().toUrl(), server.calendarUrl());
}

void tst_frmSettings::accountAndPasswordAreStored()
{
    if (m_keyring.state() != QProcess::Running)
        QSKIP("no keyring on the test's bus (gnome-keyring)");
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    ReminderSettings settings(file);
    FakeRunsForDialog runs;
    SyncController sync(dir.path(), file, runs.starter());
    // The file holds no account yet, so the single run counted at the end must come from the
    // dialog handing over the new one.
    sync.start();
    frmSettings dialog(settings, nullptr, nullptr, &sync);
    dialog.show();
    typeAccount(dialog, workCalendar(), QStringLiteral("open sesame"));
    dialog.accept();
    // accept() returns before the keyring has answered, so the result is polled. On a timeout the
    // dialog's own message tells why.
    QTRY_VERIFY2_WITH_TIMEOUT(dialog.result() == QDialog::Accepted, qPrintable(child<QLabel>(&dialog, "lblFind")->text()),
                              10000);

    const SyncAccount stored = SyncAccount::load(file);
    QCOMPARE(stored.server, workCalendar().server);
    QCOMPARE(stored.user, workCalendar().user);
    QCOMPARE(stored.calendar, workCalendar().calendar);
    QCOMPARE(stored.calendarName, workCalendar().calendarName);
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(!text.readAll().contains("open sesame"));
    QCOMPARE(keyringHolds(workCalendar()), qMakePair(QString(), QStringLiteral("open sesame")));
    // The program syncs with the new account at once.
    QVERIFY(sync.isOn());
    QTRY_COMPARE(runs.started, 1);
}

void tst_frmSettings::emptyPasswordKeepsTheStoredOne()
{
    if (m_keyring.state() != QProcess::Running)
        QSKIP("no keyring");
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    // Saves the account without a password. The keyring still holds the one stored by
    // accountAndPasswordAreStored, which this test relies on.
    QVERIFY(workCalendar().save(file));
    ReminderSettings settings(file);
    frmSettings dialog(settings);
    auto *password = child<QLineEdit>(&dialog, "txtPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The hint appears once the keyring has answered, so it is polled; the field itself stays
    // empty and the password is not put into it.
    QTRY_COMPARE(password->placeholderText(), QStringLiteral("(kept in the keyring)"));
    QVERIFY(password->text().isEmpty());
    QVERIFY(child<QCheckBox>(&dialog, "chkSync")->isChecked());
    QCOMPARE(child<QLineEdit>(&dialog, "txtServer")->text(), workCalendar().server.toString());

    // The same name as before: the account stays the same, and so does the password that belongs
    // to it.
    child<QLineEdit>(&dialog, "txtUser")->setText(QStringLiteral("ann"));
    dialog.accept();
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(keyringHolds(workCalendar()).second, QStringLiteral("open sesame"));
}

void tst_frmSettings::syncTurnedOff()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    QVERIFY(workCalendar().save(file));
    ReminderSettings settings(file);
    FakeRunsForDialog runs;
    SyncController sync(dir.path(), file, runs.starter());
    sync.start();
    // Attached after start(), so that the count covers just what the dialog causes.
    QSignalSpy availability(&sync, &SyncController::availabilityChanged);
    frmSettings dialog(settings, nullptr, nullptr, &sync);
    QVERIFY(child<QPushButton>(&dialog, "cmdSyncNow")->isEnabled());
    child<QCheckBox>(&dialog, "chkSync")->setChecked(false);
    dialog.accept();
    // No polling here: turning sync off has to be complete when accept() returns.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!SyncAccount::load(file).isSet());
    QVERIFY(!sync.isOn());
    QCOMPARE(availability.count(), 1);
}

void tst_frmSettings::deletionsOnTheServer_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("deleted here too") << true;
    QTest::newRow("kept") << false;
}

// Another client empties the calendar: the sync deletes nothing and the dialog offers to delete
// the items here, which one sync then does; left alone, every sync stops the same way.
void tst_frmSettings::deletionsOnTheServer()
{
    QFETCH(bool, confirm);
    if (m_keyring.state() != QProcess::Running)
        QSKIP("no keyring");
    CalendarServer server;
    QVERIFY(server.start());
    const SyncAccount account{server.url(QStringLiteral("/")), QStringLiteral("ann"), server.url(), QStringLiteral("Cal")};
    SyncPasswordStore store;
    std::optional<QString> stored;
    // Puts the password straight into the keyring, where the sync will look for it. An empty error
    // text means it was stored.
    store.write(account, QStringLiteral("pw"), [&stored](const QString &error) { stored = error; });
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 10000);
    QCOMPARE(*stored, QString());

    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    QVERIFY(account.save(file));
    const QString day = QStringLiteral("20260310.pdt");
    for (const char *message : {"Dentist", "Bank", "Call Ann"})
        QVERIFY(AppendItem(dir.path(), day, QStringLiteral("09:30"), QLatin1String(message)));
    // No run starter is passed, unlike in the tests above, so real runs talk to the server. The
    // first one uploads the three items, which gives the later syncs a last state to compare with.
    SyncController sync(dir.path(), file);
    sync.start();
    QTRY_VERIFY2_WITH_TIMEOUT(sync.status().startsWith(QStringLiteral("Last synced")), qPrintable(sync.status()), 20000);
    QCOMPARE(server.events().size(), 3);

    ReminderSettings settings(file);
    frmSettings dialog(settings, nullptr, nullptr, &sync);
    dialog.show();
    auto *status = child<QLabel>(&dialog, "lblSyncStatus");
    auto *deleteHere = child<QPushButton>(&dialog, "cmdAcceptDeletions");
    // A child of a hidden window never counts as visible, so this says something only because the
    // dialog was shown first.
    QVERIFY(!deleteHere->isVisible());
    QVERIFY(server.clearEvents());
    // One stop is enough before confirming. The other row syncs twice, to show that the first stop
    // did not make the second sync accept the empty calendar.
    for (int stop = 0; stop < (confirm ? 1 : 2); ++stop) {
        child<QPushButton>(&dialog, "cmdSyncNow")->click();
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Not synced")), 20000);
        QCOMPARE(status->text(), QStringLiteral("Not synced: The calendar no longer lists 3 of the 3 events of the last "
                                                "sync; nothing was deleted here."));
        QVERIFY(deleteHere->isVisible());
        QCOMPARE(ReadItems(dir.path(), day).size(), 3);
    }
    if (!confirm)
        return;
    // Confirming starts a sync by itself, without another click on the sync button. It removes the
    // three items here and must not upload them again, so both sides end at 0.
    deleteHere->click();
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Last synced")), qPrintable(status->text()), 20000);
    QVERIFY(!deleteHere->isVisible());
    QCOMPARE(ReadItems(dir.path(), day).size(), 0);
    QCOMPARE(server.events().size(), 0);
}

VANTLE_TEST_MAIN(tst_frmSettings)
#include "tst_frmsettings.moc"
