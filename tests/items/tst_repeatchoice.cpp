#include "daylistview.h"
#include "frmcustomrepeat.h"
#include "frmnewitem.h"
#include "itemdialogtesting.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// The new item dialog's repeat, end and reminder: what each choice stores.

namespace {

const QDate Sunday21Nov1999(1999, 11, 21);
// The window the occurrences are compared over: a little more than a year.
const QDateTime From = Sunday21Nov1999.startOfDay();
const QDateTime To = QDate(2001, 1, 1).startOfDay();

enum End { Never, AfterCount, OnDate };

// Fills the custom repeat dialog once it is open: "weeks 2 1,4", "months 1 last 5",
// "months 1 day 31", "days 3".
void fillCustomWhenOpen(const QString &choice)
{
    QTimer::singleShot(0, [choice] {
        auto *dialog = qobject_cast<frmCustomRepeat *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const QStringList words = choice.split(' ');
        const QStringList units{"days", "weeks", "months", "years"};
        dialog->findChild<QComboBox *>("cboUnit")->setCurrentIndex(int(units.indexOf(words[0])));
        dialog->findChild<QSpinBox *>("spnInterval")->setValue(words[1].toInt());
        if (words[0] == "weeks") {
            const QStringList days = words[2].split(',');
            for (int day = 1; day <= 7; ++day)
                dialog->findChild<QCheckBox *>(QStringLiteral("chkWeekday%1").arg(day))->setChecked(days.contains(QString::number(day)));
        } else if (words[0] == "months" && words[2] == "day") {
            dialog->findChild<QRadioButton *>("optMonthDay")->setChecked(true);
            dialog->findChild<QSpinBox *>("spnMonthDay")->setValue(words[3].toInt());
        } else if (words[0] == "months") {
            QTest::mouseClick(dialog->findChild<QRadioButton *>("optOrdinal"), Qt::LeftButton);
            const QStringList ordinals{"first", "second", "third", "fourth", "last"};
            dialog->findChild<QComboBox *>("cboOrdinal")->setCurrentIndex(int(ordinals.indexOf(words[2])));
            dialog->findChild<QComboBox *>("cboWeekday")->setCurrentIndex(words[3].toInt() - 1);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
}

// A click in the middle of the option's place, past the end of a short caption.
void choose(QRadioButton *option)
{
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(option->isChecked());
}

} // namespace

class tst_RepeatChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachChoiceStoresItsItem_data();
    void eachChoiceStoresItsItem();
    void customDialogShowsTheRuleItWasGiven();
    void keyboardOnlyAddsACustomItem();
    void endBeforeTheFirstDayIsRefused();
    void newFieldsAreNamedAndFit();

private:
    template<typename T>
    T *child(const char *name) const
    {
        return m_dialog->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DayListView> m_list;
    std::unique_ptr<frmNewItem> m_dialog;
    RecordingNotices m_notices;
};

void tst_RepeatChoice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_list = std::make_unique<DayListView>();
    m_notices.texts.clear();
    m_dialog = std::make_unique<frmNewItem>(
        ItemDay{m_list.get(), Sunday21Nov1999, DayFiles(Sunday21Nov1999), m_dir->path(), &m_notices});
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_RepeatChoice::cleanup()
{
    m_dialog.reset();
    m_list.reset();
    m_dir.reset();
}

void tst_RepeatChoice::eachChoiceStoresItsItem_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("custom"); // the custom dialog's rule, for optCustom
    QTest::addColumn<int>("end");        // with 3 times, or up to 31 Dec 1999
    QTest::addColumn<int>("remind");     // the reminder's entry: 0 at the time, 3 15 minutes, 5 1 hour before
    QTest::addColumn<QString>("file");   // the item file, for the four kinds
    QTest::addColumn<QStringList>("first"); // the first occurrences
    QTest::addColumn<int>("count");      // the occurrences in the window
    QTest::addColumn<QStringList>("reminders");

    const QStringList none;
    const QStringList atStart{"0"};
    // The four kinds with no end and no earlier reminder: the item files, as ever.
    QTest::newRow("today only") << "optDaily" << "" << int(Never) << 0 << "19991121.pdt" << none << 0 << none;
    QTest::newRow("every week") << "optWeekly" << "" << int(Never) << 0 << "Sundays.pdt" << none << 0 << none;
    QTest::newRow("every month") << "optMonthly" << "" << int(Never) << 0 << "Day_21.pdt" << none << 0 << none;
    QTest::newRow("every year") << "optYearly" << "" << int(Never) << 0 << "Yly_1121.pdt" << none << 0 << none;
    // An end does not apply to a single day: still the item file.
    QTest::newRow("today only, an end left set") << "optDaily" << "" << int(OnDate) << 0 << "19991121.pdt" << none << 0 << none;

    // A custom rule that says the same as one of them is one of them.
    QTest::newRow("custom: every week on Sunday") << "optCustom" << "weeks 1 7" << int(Never) << 0 << "Sundays.pdt" << none << 0 << none;
    QTest::newRow("custom: day 21 of the month") << "optCustom" << "months 1 day 21" << int(Never) << 0 << "Day_21.pdt" << none << 0 << none;

    // Anything more is a repeating item.
    QTest::newRow("today only, 15 minutes before")
        << "optDaily" << "" << int(Never) << 3 << "" << QStringList{"1999-11-21"} << 1 << QStringList{"0", "15m"};
    QTest::newRow("every week, 3 times")
        << "optWeekly" << "" << int(AfterCount) << 0 << "" << QStringList{"1999-11-21", "1999-11-28", "1999-12-05"} << 3
        << atStart;
    QTest::newRow("every week, until 31 Dec")
        << "optWeekly" << "" << int(OnDate) << 0 << "" << QStringList{"1999-11-21", "1999-11-28"} << 6 << atStart;
    QTest::newRow("every month, an hour before")
        << "optMonthly" << "" << int(Never) << 5 << "" << QStringList{"1999-11-21", "1999-12-21", "2000-01-21"} << 14
        << QStringList{"0", "1h"};
    QTest::newRow("every year, 3 times")
        << "optYearly" << "" << int(AfterCount) << 0 << "" << QStringList{"1999-11-21", "2000-11-21"} << 2 << atStart;
    QTest::newRow("every day")
        << "optEveryDay" << "" << int(Never) << 0 << "" << QStringList{"1999-11-21", "1999-11-22", "1999-11-23"} << 407
        << atStart;
    QTest::newRow("every day, until 31 Dec")
        << "optEveryDay" << "" << int(OnDate) << 0 << "" << QStringList{"1999-11-21", "1999-11-22"} << 41 << atStart;
    // From a Sunday: the first is the Monday after.
    QTest::newRow("every weekday")
        << "optWeekdays" << "" << int(Never) << 0 << "" << QStringList{"1999-11-22", "1999-11-23", "1999-11-24", "1999-11-25", "1999-11-26", "1999-11-29"}
        << 290 << atStart;
    QTest::newRow("every weekday, 3 times")
        << "optWeekdays" << "" << int(AfterCount) << 3 << "" << QStringList{"1999-11-22", "1999-11-23", "1999-11-24"} << 3
        << QStringList{"0", "15m"};
    QTest::newRow("custom: every 3 days, 3 times")
        << "optCustom" << "days 3" << int(AfterCount) << 0 << "" << QStringList{"1999-11-21", "1999-11-24", "1999-11-27"}
        << 3 << atStart;
    QTest::newRow("custom: every 2 weeks on Monday and Thursday")
        << "optCustom" << "weeks 2 1,4" << int(Never) << 0 << ""
        << QStringList{"1999-11-29", "1999-12-02", "1999-12-13", "1999-12-16"} << 58 << atStart;
    QTest::newRow("custom: the last Friday, until 31 Dec")
        << "optCustom" << "months 1 last 5" << int(OnDate) << 0 << "" << QStringList{"1999-11-26", "1999-12-31"} << 2
        << atStart;
    QTest::newRow("custom: the second Tuesday every 2 months")
        << "optCustom" << "months 2 second 2" << int(Never) << 0 << ""
        << QStringList{"2000-01-11", "2000-03-14", "2000-05-09"} << 6 << atStart;
    QTest::newRow("custom: day 31 of the month")
        << "optCustom" << "months 1 day 31" << int(Never) << 0 << ""
        << QStringList{"1999-12-31", "2000-01-31", "2000-03-31", "2000-05-31"} << 8 << atStart;
}

void tst_RepeatChoice::eachChoiceStoresItsItem()
{
    QFETCH(QString, option);
    QFETCH(QString, custom);
    QFETCH(int, end);
    QFETCH(int, remind);
    QFETCH(QString, file);
    QFETCH(QStringList, first);
    QFETCH(int, count);
    QFETCH(QStringList, reminders);

    child<QLineEdit>("txtTime")->setText("9:30");
    child<QLineEdit>("txtMessage")->setText("Standup");
    choose(m_dialog->findChild<QRadioButton *>(option));
    if (!custom.isEmpty()) {
        fillCustomWhenOpen(custom);
        QTest::mouseClick(child<QPushButton>("cmdCustom"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>("optCustom")->isChecked());
    }
    child<QComboBox>("cboEnd")->setCurrentIndex(end);
    child<QSpinBox>("spnCount")->setValue(3);
    child<QDateEdit>("dteUntil")->setDate(QDate(1999, 12, 31));
    child<QComboBox>("cboRemind")->setCurrentIndex(remind);
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);

    QCOMPARE(m_notices.texts, QStringList());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    const RepeatingStore::Contents stored = RepeatingStore::load(m_dir->path());
    QVERIFY(stored.skipped.isEmpty());
    if (!file.isEmpty()) {
        // Byte for byte as ever, in its file and row, and nothing in the store.
        QCOMPARE(pdtFiles(m_dir->path()), QStringList{file});
        QCOMPARE(fileBytes(m_dir->path(), file), record("09:30", "Standup"));
        QCOMPARE(m_list->rowCount(), 1);
        QVERIFY(stored.items.isEmpty());
        QVERIFY(!QFileInfo::exists(RepeatingStore::folder(m_dir->path())));
        return;
    }
    QCOMPARE(pdtFiles(m_dir->path()), QStringList());
    QCOMPARE(m_list->rowCount(), 0);
    QCOMPARE(stored.items.size(), 1);
    const RepeatingItem &item = stored.items.front();
    QCOMPARE(item.message(), QStringLiteral("Standup"));
    QVERIFY(item.zone().isEmpty()); // the machine's clock, as the item files
    QStringList offsets;
    for (const ReminderOffset &offset : item.reminders())
        offsets << offset.text();
    QCOMPARE(offsets, reminders);

    const QList<Occurrence> occurrences = SeriesExpansion(item).occurrences(From, To);
    QStringList days;
    for (const Occurrence &occurrence : occurrences) {
        QCOMPARE(occurrence.start.time(), QTime(9, 30));
        days << occurrence.start.date().toString(Qt::ISODate);
    }
    QCOMPARE(days.mid(0, first.size()), first);
    QCOMPARE(int(occurrences.size()), count);
}

void tst_RepeatChoice::customDialogShowsTheRuleItWasGiven()
{
    // Opened again, the custom dialog starts from the rule set before, not from the date.
    choose(child<QRadioButton>("optCustom"));
    fillCustomWhenOpen("months 1 last 5");
    QTest::mouseClick(child<QPushButton>("cmdCustom"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("lblCustom")->text(), QStringLiteral("Every month on the last Friday"));

    RepeatRule seen;
    QTimer::singleShot(0, [&seen] {
        auto *dialog = qobject_cast<frmCustomRepeat *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QRadioButton *>("optOrdinal")->isChecked());
        seen = dialog->rule();
        dialog->reject();
    });
    QTest::mouseClick(child<QPushButton>("cmdCustom"), Qt::LeftButton);
    QCOMPARE(seen.toICalendar({}), QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR"));
    // Cancel keeps the rule.
    QCOMPARE(child<QLabel>("lblCustom")->text(), QStringLiteral("Every month on the last Friday"));
}

void tst_RepeatChoice::keyboardOnlyAddsACustomItem()
{
    // Enter moves on through the fields and presses the button it reaches; the arrow keys
    // choose among the options, and the labels' mnemonics reach their fields.
    Keyboard::type("7.15");
    Keyboard::press(Qt::Key_Return);
    Keyboard::type("Water the plants");
    Keyboard::press(Qt::Key_Return);
    for (int down = 0; down < 6; ++down)
        Keyboard::press(Qt::Key_Down);
    QVERIFY(child<QRadioButton>("optCustom")->isChecked());
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("cmdCustom"));
    fillCustomWhenOpen("days 2");
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(child<QLabel>("lblCustom")->text(), QStringLiteral("Every 2 days"));
    // Back where it was once the dialog is active again, which the window manager would see to.
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>("cmdCustom"));
    Keyboard::press(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>("cboEnd"));
    Keyboard::press(Qt::Key_Down);
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QSpinBox>("spnCount"));
    child<QSpinBox>("spnCount")->selectAll();
    Keyboard::type("4");
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>("cboRemind"));
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("cmdOK"));
    Keyboard::press(Qt::Key_Return);

    QCOMPARE(m_notices.texts, QStringList());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    const RepeatingStore::Contents stored = RepeatingStore::load(m_dir->path());
    QCOMPARE(stored.items.size(), 1);
    QStringList starts;
    for (const Occurrence &occurrence : SeriesExpansion(stored.items.front()).occurrences(From, To))
        starts << occurrence.start.toString("yyyy-MM-dd hh:mm");
    QCOMPARE(starts, (QStringList{"1999-11-21 07:15", "1999-11-23 07:15", "1999-11-25 07:15", "1999-11-27 07:15"}));
}

void tst_RepeatChoice::endBeforeTheFirstDayIsRefused()
{
    child<QLineEdit>("txtTime")->setText("9:30");
    child<QLineEdit>("txtMessage")->setText("Standup");
    choose(child<QRadioButton>("optMonthly"));
    child<QComboBox>("cboEnd")->setCurrentIndex(OnDate);
    child<QDateEdit>("dteUntil")->setDate(QDate(1999, 11, 1));
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);

    // Said, the dialog open with what was typed, nothing written.
    QCOMPARE(m_notices.texts.size(), 1);
    QVERIFY2(m_notices.texts.front().startsWith("The item could not be added"), qPrintable(m_notices.texts.front()));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(child<QLineEdit>("txtMessage")->text(), QStringLiteral("Standup"));
    QVERIFY(!QFileInfo::exists(RepeatingStore::folder(m_dir->path())));
    QCOMPARE(pdtFiles(m_dir->path()), QStringList());
}

void tst_RepeatChoice::newFieldsAreNamedAndFit()
{
    choose(child<QRadioButton>("optCustom"));
    child<QComboBox>("cboEnd")->setCurrentIndex(AfterCount);
    const QList<std::pair<const char *, QString>> named{{"optEveryDay", "Every Day"},
                                                        {"optWeekdays", "Every Weekday (Monday to Friday)"},
                                                        {"optCustom", "Custom..."},
                                                        {"cmdCustom", "Set the custom repeat"},
                                                        {"spnCount", "Number of times"},
                                                        {"dteUntil", "Last date"}};
    for (const auto &[name, text] : named) {
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(child<QWidget>(name));
        QVERIFY2(control, name);
        QCOMPARE(control->text(QAccessible::Name), text);
    }
    // A list box is read by its choice here, and named by the label it is labelled by.
    for (const auto &[name, text] : QList<std::pair<const char *, QString>>{{"cboEnd", "Ends"}, {"cboRemind", "Remind"}}) {
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(child<QWidget>(name));
        const auto labels = control->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name), text);
    }
    // Every caption whole within its control, every control within the form.
    for (QWidget *control : m_dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(m_dialog->rect().contains(control->geometry()), qPrintable(control->objectName()));
        if (qobject_cast<QRadioButton *>(control) || qobject_cast<QLabel *>(control) || qobject_cast<QComboBox *>(control))
            QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(control->objectName()));
    }
}

VANTLE_TEST_MAIN(tst_RepeatChoice)
#include "tst_repeatchoice.moc"
