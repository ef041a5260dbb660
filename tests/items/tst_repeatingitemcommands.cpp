/*
 * Drives RepeatingItemCommands::edit against items stored in a temporary folder, with the scope
 * question answered by a subclass and the dialog worked from a timer callback. Before every test
 * init() saves a fresh weekly Sunday item. Where a dialog is expected, its work must be queued
 * with fillEditWhenOpen() before edit() is called, because edit() returns only after the dialog
 * has closed. Results are then read back from the folder through stored() and compared as expanded
 * occurrences, while m_notices holds the messages the command gave.
 */
#include "frmrepeatingitem.h"
#include "itemdialogtesting.h"
#include "repeatingitemcommands.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "testsupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// Editing a repeating item: the question, then the occurrence or the whole series.

namespace {

const QDate Sunday21Nov1999(1999, 11, 21);
// The window runs from the series' first day to New Year, so the plain weekly item has six
// occurrences in it: 21 and 28 November, then 5, 12, 19 and 26 December. Widening it would change
// the expected lists.
const QDateTime From = Sunday21Nov1999.startOfDay();
const QDateTime To = QDate(2000, 1, 1).startOfDay();
const QString Uid = QStringLiteral("standup@example.org");
// The second Sunday's occurrence, as the day list names it.
const QString SecondSunday = QStringLiteral("19991128T093000");

// Replaces the scope question with a fixed answer, so no question box has to be worked, and counts
// how often edit() asked.
class AnsweringCommands : public RepeatingItemCommands
{
public:
    AnsweringCommands(Answer answer, NoticeBox *notices)
        : RepeatingItemCommands(notices)
        , m_answer(answer)
    {
    }

    // Stays 0 when edit() goes ahead or gives up without the question.
    int asked = 0;

protected:
    Answer askScope(QWidget *) override
    {
        ++asked;
        return m_answer;
    }

private:
    Answer m_answer;
};

// Works the edit dialog once it is open, then presses OK (or Cancel with no work given).
void fillEditWhenOpen(const std::function<void(QWidget *)> &work, QString *title = nullptr)
{
    // The zero timer fires only when an event loop next runs, which here is the dialog's own loop
    // inside edit(). The work is captured by value because this function has returned by then;
    // title is a bare pointer, so its target must live until edit() returns.
    QTimer::singleShot(0, [work, title] {
        auto *dialog = qobject_cast<frmRepeatingItem *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Taken before any button is pressed, while the dialog is still open.
        if (title)
            *title = dialog->windowTitle();
        // An empty function is how a test asks for Cancel.
        if (!work) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
            return;
        }
        work(dialog);
        // A check that failed in the work leaves the dialog, which must close all the same.
        if (QTest::currentTestFailed())
            dialog->reject();
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        // OK leaves the dialog open if its input is refused. Rejecting it lets edit() return
        // instead of blocking the test run, and it must come before QFAIL, which leaves the
        // lambda.
        if (dialog->isVisible()) {
            dialog->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

// "date time message" of each occurrence in the window.
QStringList occurrences(const RepeatingItem &item)
{
    QStringList result;
    for (const Occurrence &occurrence : SeriesExpansion(item).occurrences(From, To))
        result << occurrence.start.toString("yyyy-MM-dd hh:mm ") + occurrence.message;
    return result;
}

} // namespace

class tst_RepeatingItemCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void editOneOccurrenceOrTheSeries_data();
    void editOneOccurrenceOrTheSeries();
    void seriesKeepsItsExceptionsWhileItsStartsStay();
    void ruleTheOptionsCannotShowIsKept();
    void seriesKeepsWhatAPhoneWrote();
    void cancelChangesNothing();
    void goneItemOrOccurrenceIsSaid();

private:
    RepeatingItem stored() const;
    void save(const RepeatingItem &item);

    // Held by pointer so that init() can put a new folder in place of the last one for every test
    // and data row.
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingNotices m_notices;
};

void tst_RepeatingItemCommands::init()
{
    // Assigning the new folder destroys the previous one, which deletes its files, so no edit
    // carries over to the next test.
    m_dir = std::make_unique<QTemporaryDir>();
    m_notices.texts.clear();
    RepeatRule weekly;
    weekly.frequency = RepeatRule::Frequency::Weekly;
    // Qt numbers weekdays from Monday as 1, so 7 is Sunday, the weekday of the start date.
    weekly.weekdays = {7};
    QString why;
    // A reminder offset is days, then seconds: the empty one is at the time itself, and 15 * 60 is
    // 900 seconds, a quarter of an hour before.
    const auto item = RepeatingItem::create({Uid, "Standup", Sunday21Nov1999, QTime(9, 30), {}, weekly,
                                             {ReminderOffset{}, ReminderOffset{0, 15 * 60}}}, &why);
    QVERIFY2(item, qPrintable(why));
    save(*item);
}

// Gives a null item unless the folder holds exactly one, so an edit that lost the item or stored a
// second one beside it shows up as a failed comparison.
RepeatingItem tst_RepeatingItemCommands::stored() const
{
    const RepeatingStore::Contents contents = RepeatingStore::load(m_dir->path());
    return contents.items.size() == 1 ? contents.items.front() : RepeatingItem();
}

// Saving under a UID already in the folder replaces that item, which lets tests overwrite the one
// from init(). A failed QVERIFY here leaves only this helper, not the calling test.
void tst_RepeatingItemCommands::save(const RepeatingItem &item)
{
    QVERIFY(RepeatingStore::save(m_dir->path(), item));
}

void tst_RepeatingItemCommands::editOneOccurrenceOrTheSeries_data()
{
    // An Answer as int, or -1 for a row in which the question must not be asked.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("recurrenceId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("after");

    // Only 28 November changes, to the 29th at 11:00; the five other Sundays keep their time and
    // message.
    QTest::newRow("this occurrence: moved to the Monday, its own message")
        << int(RepeatingItemCommands::Answer::Occurrence) << SecondSunday << "Edit Occurrence"
        << QStringList{"1999-11-21 09:30 Standup", "1999-11-29 11:00 Moved standup", "1999-12-05 09:30 Standup",
                       "1999-12-12 09:30 Standup", "1999-12-19 09:30 Standup", "1999-12-26 09:30 Standup"};
    // Although the second Sunday is named, the series still counts from its own start: the 21st of
    // November and of December, with 21 January outside the window.
    QTest::newRow("the whole series: every month at 11:00")
        << int(RepeatingItemCommands::Answer::Series) << SecondSunday << "Edit Item"
        << QStringList{"1999-11-21 11:00 Moved standup", "1999-12-21 11:00 Moved standup"};
    // No occurrence named: the series, without a question.
    QTest::newRow("no occurrence named") << -1 << "" << "Edit Item"
                                         << QStringList{"1999-11-21 11:00 Moved standup", "1999-12-21 11:00 Moved standup"};
}

void tst_RepeatingItemCommands::editOneOccurrenceOrTheSeries()
{
    QFETCH(int, answer);
    QFETCH(QString, recurrenceId);
    QFETCH(QString, title);
    QFETCH(QStringList, after);

    QString seen;
    fillEditWhenOpen([](QWidget *dialog) {
        // The date field tells the two forms apart: it is found when a single occurrence is edited
        // and is absent when the series is, where the repeat options are found instead.
        if (auto *date = dialog->findChild<QDateEdit *>("dteDate")) {
            // The occurrence's own fields, as it stands.
            QCOMPARE(date->date(), QDate(1999, 11, 28));
            QCOMPARE(QAccessible::queryAccessibleInterface(date)->text(QAccessible::Name), QStringLiteral("Date"));
            date->setDate(QDate(1999, 11, 29));
        } else {
            auto *monthly = dialog->findChild<QRadioButton *>("optMonthly");
            QVERIFY(dialog->findChild<QRadioButton *>("optWeekly")->isChecked());
            QCOMPARE(dialog->findChild<QComboBox *>("cboRemind")->currentText(),
                     QStringLiteral("At the time and 15 minutes before"));
            QTest::mouseClick(monthly, Qt::LeftButton);
        }
        // Both forms have these two fields, and both must open with the stored values before they
        // are changed.
        QCOMPARE(dialog->findChild<QLineEdit *>("txtTime")->text(), QStringLiteral("09:30"));
        QCOMPARE(dialog->findChild<QLineEdit *>("txtMessage")->text(), QStringLiteral("Standup"));
        dialog->findChild<QLineEdit *>("txtTime")->setText("11:00");
        dialog->findChild<QLineEdit *>("txtMessage")->setText("Moved standup");
    }, &seen);
    // The -1 becomes 0 only to have a value to pass; the count of questions checked below shows it
    // was not used.
    AnsweringCommands commands(RepeatingItemCommands::Answer(std::max(answer, 0)), &m_notices);
    QVERIFY(commands.edit(nullptr, m_dir->path(), Uid, recurrenceId));

    QCOMPARE(m_notices.texts, QStringList());
    QCOMPARE(commands.asked, answer < 0 ? 0 : 1);
    QCOMPARE(seen, title);
    const RepeatingItem item = stored();
    QVERIFY(!item.isNull());
    QCOMPARE(item.uid(), Uid);
    QCOMPARE(occurrences(item), after);
    // The reminder goes along either way.
    QCOMPARE(item.reminders(), (QList<ReminderOffset>{ReminderOffset{}, ReminderOffset{0, 15 * 60}}));
}

void tst_RepeatingItemCommands::seriesKeepsItsExceptionsWhileItsStartsStay()
{
    RepeatingItem item = stored();
    // Skips 5 December and moves 28 November to the Monday at the same time, giving the series one
    // exception of each kind.
    item.skip("19991205T093000");
    QVERIFY(item.move(SecondSunday, QDate(1999, 11, 29), QTime(9, 30), nullptr));
    save(item);

    // A new message keeps the skipped and the moved occurrence, which says it too; a new time
    // drops them, since they name starts the series no longer has.
    fillEditWhenOpen([](QWidget *dialog) { dialog->findChild<QLineEdit *>("txtMessage")->setText("Daily scrum"); });
    AnsweringCommands series(RepeatingItemCommands::Answer::Series, &m_notices);
    QVERIFY(series.edit(nullptr, m_dir->path(), Uid, {}));
    // The third entry is 12 December because the 5th is still skipped, and the second is still the
    // moved Monday.
    QCOMPARE(occurrences(stored()).mid(0, 3), (QStringList{"1999-11-21 09:30 Daily scrum", "1999-11-29 09:30 Daily scrum",
                                                           "1999-12-12 09:30 Daily scrum"}));

    fillEditWhenOpen([](QWidget *dialog) { dialog->findChild<QLineEdit *>("txtTime")->setText("10:00"); });
    QVERIFY(series.edit(nullptr, m_dir->path(), Uid, {}));
    // With the starts now at 10:00 the exceptions no longer match, so 28 November and 5 December
    // are back as ordinary Sundays.
    QCOMPARE(occurrences(stored()).mid(0, 3), (QStringList{"1999-11-21 10:00 Daily scrum", "1999-11-28 10:00 Daily scrum",
                                                           "1999-12-05 10:00 Daily scrum"}));
}

void tst_RepeatingItemCommands::ruleTheOptionsCannotShowIsKept()
{
    // The first and third Monday, reminding 45 minutes and a day before, as another program may
    // write it.
    RepeatRule weekly;
    weekly.frequency = RepeatRule::Frequency::Weekly;
    // This Sunday rule only serves to get valid calendar text, in which the RRULE is swapped
    // below.
    weekly.weekdays = {7};
    const QList<ReminderOffset> reminders{ReminderOffset{0, 45 * 60}, ReminderOffset{1, 0}};
    QString why;
    const auto made = RepeatingItem::create({Uid, "Standup", Sunday21Nov1999, QTime(9, 30), {}, weekly, reminders}, &why);
    QVERIFY2(made, qPrintable(why));
    QByteArray text = made->toICalendar();
    text.replace("RRULE:FREQ=WEEKLY;BYDAY=SU", "RRULE:FREQ=MONTHLY;BYDAY=1MO,3MO");
    const auto foreign = RepeatingItem::fromICalendar(text, &why);
    QVERIFY2(foreign, qPrintable(why));
    save(*foreign);
    const QStringList before = occurrences(stored());
    // Also shows that the swap took effect, since the weekly rule would give six.
    QCOMPARE(before.size(), 3); // its start, then the 6th and the 20th of December

    QString summary;
    QString remind;
    fillEditWhenOpen([&summary, &remind](QWidget *dialog) {
        QVERIFY(dialog->findChild<QRadioButton *>("optCustom")->isChecked());
        summary = dialog->findChild<QLabel *>("lblCustom")->text();
        // Its end is its own.
        QVERIFY(!dialog->findChild<QComboBox *>("cboEnd")->isEnabled());
        remind = dialog->findChild<QComboBox *>("cboRemind")->currentText();
        dialog->findChild<QLineEdit *>("txtMessage")->setText("Review");
    });
    AnsweringCommands series(RepeatingItemCommands::Answer::Series, &m_notices);
    QVERIFY(series.edit(nullptr, m_dir->path(), Uid, {}));
    QVERIFY2(summary.contains("BYDAY=1MO,3MO"), qPrintable(summary));
    QCOMPARE(remind, QStringLiteral("As set: 45m before, 1d before"));
    QCOMPARE(stored().reminders(), reminders);
    // The dates must stay as they were; only the message in each entry differs.
    QStringList expected = before;
    expected.replaceInStrings("Standup", "Review");
    QCOMPARE(occurrences(stored()), expected);
}

// A phone's event edited here keeps what the dialog does not show, and its length, so that the
// sync's change in place does not take them from the server's copy.
void tst_RepeatingItemCommands::seriesKeepsWhatAPhoneWrote()
{
    // Has the same UID as the item from init() and so replaces it. The event lasts an hour, and
    // its rule names no weekday, so it follows that of its start.
    const QByteArray phone = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n"
                             "BEGIN:VEVENT\r\nUID:" + Uid.toUtf8() + "\r\nDTSTAMP:19991101T000000Z\r\n"
                             "DTSTART:19991121T093000\r\nDTEND:19991121T103000\r\nRRULE:FREQ=WEEKLY\r\n"
                             "SUMMARY:Standup\r\nDESCRIPTION:Bring the figures\r\nLOCATION:Room 4\r\n"
                             "CATEGORIES:Work\r\nSEQUENCE:2\r\nX-PHONE-COLOUR:blue\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QString why;
    const auto item = RepeatingItem::fromICalendar(phone, &why);
    QVERIFY2(item, qPrintable(why));
    save(*item);

    fillEditWhenOpen([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("txtTime")->setText("10:00");
        dialog->findChild<QLineEdit *>("txtMessage")->setText("Daily scrum");
    });
    AnsweringCommands series(RepeatingItemCommands::Answer::Series, &m_notices);
    QVERIFY(series.edit(nullptr, m_dir->path(), Uid, {}));

    // iCalendar folds long lines with a line break and a space. Joining them again keeps a fold
    // from hiding a property that is there.
    const QString text = QString::fromUtf8(stored().toICalendar()).remove("\r\n ");
    // The hour from 09:30 to 10:30 comes back as DURATION:PT1H after the start moves to 10:00, and
    // the edit raises SEQUENCE from 2 to 3.
    for (const char *kept : {"DESCRIPTION:Bring the figures", "LOCATION:Room 4", "CATEGORIES:Work",
                             "X-PHONE-COLOUR:blue", "DURATION:PT1H", "SEQUENCE:3", "SUMMARY:Daily scrum"})
        QVERIFY2(text.contains(QLatin1String(kept)), qPrintable(QStringLiteral("%1 not in\n%2").arg(kept, text)));
    QVERIFY(!text.contains("SEQUENCE:2"));
    QCOMPARE(occurrences(stored()).mid(0, 1), QStringList{"1999-11-21 10:00 Daily scrum"});
}

void tst_RepeatingItemCommands::cancelChangesNothing()
{
    // Comparing the raw bytes also catches a rewrite that would leave the item's meaning the same.
    const QByteArray before = fileBytes(RepeatingStore::folder(m_dir->path()), RepeatingStore::fileName(Uid));
    AnsweringCommands cancelled(RepeatingItemCommands::Answer::Cancel, &m_notices);
    // No dialog work is queued here, because Cancel at the question must end the edit before a
    // dialog opens.
    QVERIFY(!cancelled.edit(nullptr, m_dir->path(), Uid, SecondSunday));
    fillEditWhenOpen({});
    AnsweringCommands series(RepeatingItemCommands::Answer::Series, &m_notices);
    QVERIFY(!series.edit(nullptr, m_dir->path(), Uid, SecondSunday));
    QCOMPARE(fileBytes(RepeatingStore::folder(m_dir->path()), RepeatingStore::fileName(Uid)), before);
    QCOMPARE(m_notices.texts, QStringList());
}

void tst_RepeatingItemCommands::goneItemOrOccurrenceIsSaid()
{
    // All three calls must give up before the question and the dialog, so none of them queues work
    // for a dialog.
    AnsweringCommands commands(RepeatingItemCommands::Answer::Occurrence, &m_notices);
    QVERIFY(!commands.edit(nullptr, m_dir->path(), "no-such-item", {}));
    // A Monday: no occurrence of a Sunday series.
    QVERIFY(!commands.edit(nullptr, m_dir->path(), Uid, "19991129T093000"));
    // An identifier that is no date and time at all gets the same notice as a well-formed one that
    // is not in the series.
    QVERIFY(!commands.edit(nullptr, m_dir->path(), Uid, "garbage"));
    QCOMPARE(m_notices.texts, (QStringList{"The item is no longer there; it may have been deleted.",
                                           "That occurrence is no longer in the series.",
                                           "That occurrence is no longer in the series."}));
    QCOMPARE(commands.asked, 0);
}

VANTLE_TEST_MAIN(tst_RepeatingItemCommands)
#include "tst_repeatingitemcommands.moc"
