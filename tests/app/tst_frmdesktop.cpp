#include "autolaunch.h"
#include "calendar.h"
#include "clock.h"
#include "daylistview.h"
#include "frmdesktop.h"
#include "helpviewer.h"
#include "reminderalert.h"
#include "testsupport.h"
#include "windowmessage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWindow>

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

    void autoLaunchEntryFollowsTheBox();
    void purgeAsks_data();
    void purgeAsks();

private:
    void createWindow(bool trayAvailable);
    void sendTrayMessage(std::int32_t lParam);
    void writeFile(const QString &name, const QByteArray &content);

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

void tst_frmDesktop::createWindow(bool trayAvailable)
{
    delete m_window.data();
    m_shell = FakeShell();
    m_shell.available = trayAvailable;
    m_alert.messages.clear();
    DesktopServices services;
    services.shell = &m_shell;
    services.alert = &m_alert;
    services.clock = &m_clock;
    services.dataDirectory = m_dataDir.path();
    services.helpFile = m_dataDir.filePath("Vantle.hlp");
    services.executablePath = QStringLiteral("/opt/vantle/qx-vantle");
    m_window = new frmDesktop(services);
    m_window->Form_Load();
}

void tst_frmDesktop::cleanup()
{
    delete m_window.data();
    for (const QString &name : QDir(m_dataDir.path()).entryList({"*.pdt"}, QDir::Files))
        QFile::remove(m_dataDir.filePath(name));
}

void tst_frmDesktop::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dataDir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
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
}

void tst_frmDesktop::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->parentWidget()->size(), QSize(456, 247));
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
    if (deletes)
        QCOMPARE(texts.value(1), QStringLiteral("All Data earlier than 21 Nov 1999 has been Deleted."));
    else
        QCOMPARE(texts.size(), 1);
    // The selected day's items stay, on disk and in the list.
    QCOMPARE(list->rowCount(), 2);
}

VANTLE_TEST_MAIN(tst_frmDesktop)
#include "tst_frmdesktop.moc"
