/*
 * Tests the calendar control through its public setters and, by way of CalendarTestAccess, its
 * inner state. A Fixture places a start date without events and then gathers signals and host
 * calls in one log, so comparing the log checks both what happened and in which order. A setting
 * that goes through passes WillChangeDate, the host's permission, the host's notice and
 * DateChange. The refusal tests stop that chain at the range check, at a cancelled WillChangeDate
 * or at the host's answer. The remaining tests cover first values, day names, published
 * descriptions, child widgets and resizing.
 */
#include "calendar.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "calendartestaccess.h"
#include "testsupport.h"

#include <QFontMetrics>
#include <QMetaClassInfo>
#include <QToolButton>
#include <QMetaProperty>
#include <QRegularExpression>

using Access = CalendarTestAccess;

namespace {

// An invalid date would print as an empty string; "none" keeps it visible in a log line.
QString text(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("none");
}

// A host that answers as told and logs what it is asked, into the same log as the events.
class LoggingHost : public CalendarHost
{
public:
    // Keeps a reference, so the list must outlive the host.
    explicit LoggingHost(QStringList &log)
        : m_log(log)
    {
    }
    bool canPropertyChange(const QString &name) override
    {
        // The question is logged whatever the answer, so a refusal still leaves its trace in the
        // log.
        m_log << QStringLiteral("may change %1").arg(name);
        return allow;
    }
    void propertyChanged(const QString &name) override { m_log << QStringLiteral("changed %1").arg(name); }

    bool allow = true;

private:
    QStringList &m_log;
};

// A calendar on a given date whose events and host calls land in one log. DateChange also
// notes what the control shows at that moment.
struct Fixture
{
    Calendar calendar;
    // Stands before host, which holds a reference to it: members are destroyed in reverse order,
    // so the host goes first.
    QStringList log;
    LoggingHost host{log};
    bool cancel = false;

    explicit Fixture(const QDate &start)
    {
        // Done before the host and the handlers are attached, so that the log starts empty and
        // holds nothing but the calls of the test itself.
        Access::place(calendar, start);
        calendar.setHost(&host);
        // Cancel is a reference into the emitting code: the handler runs directly within the
        // signal and its answer is there when the signal returns. The lambdas capture this, so a
        // Fixture must stay where it was built.
        QObject::connect(&calendar, &Calendar::WillChangeDate, [this](QDate newDate, bool &Cancel) {
            log << QStringLiteral("will %1").arg(text(newDate));
            Cancel = cancel;
        });
        QObject::connect(&calendar, &Calendar::DateChange, [this](QDate oldDate, QDate newDate) {
            log << QStringLiteral("change %1 %2").arg(text(oldDate), text(newDate));
            // Read back from the control during the signal, not afterwards. A field, list or box
            // updated too late would show its old value here.
            log << QStringLiteral("shows %1 %2/%3/%4 list %5 box %6")
                       .arg(text(calendar.Value()))
                       .arg(calendar.Day())
                       .arg(calendar.Month())
                       .arg(calendar.Year())
                       .arg(Access::cbxMonth(calendar)->currentText(), Access::txtYear(calendar)->text());
        });
    }
};

// The log of one accepted change. For month 2 set on 31 January 1999 it reads: will 1999-03-03,
// may change Value, changed Value, change 1999-01-31 1999-02-28, and shows 1999-02-28 28/2/1999
// list February box 1999. The requested date appears in the first line alone; the others use the
// date finally selected.
QStringList successLog(const QDate &requested, const QDate &oldDate, const QDate &newDate)
{
    // A default-built QLocale takes the application's default locale, which has to agree with the
    // language of the month list.
    const QLocale uk;
    return {QStringLiteral("will %1").arg(text(requested)),
            QStringLiteral("may change Value"),
            QStringLiteral("changed Value"),
            QStringLiteral("change %1 %2").arg(text(oldDate), text(newDate)),
            QStringLiteral("shows %1 %2/%3/%4 list %5 box %6")
                .arg(text(newDate))
                .arg(newDate.day())
                .arg(newDate.month())
                .arg(newDate.year())
                .arg(uk.standaloneMonthName(newDate.month()), QString::number(newDate.year()))};
}

enum class Prop { Day, Month, Year, Value };

// Value takes its argument from date and ignores value; the other three do the opposite. The data
// rows therefore fill the unused one with 0 or an invalid date.
void setProp(Calendar &c, Prop prop, int value, const QDate &date)
{
    switch (prop) {
    case Prop::Day: c.setDay(value); break;
    case Prop::Month: c.setMonth(value); break;
    case Prop::Year: c.setYear(value); break;
    case Prop::Value: c.setValue(date); break;
    }
}

} // namespace

// Lets Prop travel through the test data columns. The macro has to stand outside any namespace,
// hence its place after the closing brace.
Q_DECLARE_METATYPE(Prop)

class tst_Calendar : public QObject
{
    Q_OBJECT

private slots:
    void daysInMonth_data();
    void daysInMonth();
    void setters_data();
    void setters();
    void outOfRange_data();
    void outOfRange();
    void cancelledChange_data();
    void cancelledChange();
    void hostRefusesValue();
    void fieldsPassedThemselves_data();
    void fieldsPassedThemselves();
    void changeInsideMonthIsPartial();
    void navigationWrittenUnderGuard();
    void yearBoxKeptWhenItReadsTheYear();
    void initProperties();
    void dayNames_data();
    void dayNames();
    void publishedDescriptions();
    void navigationChildren();
    void childrenFollowResize();
};

void tst_Calendar::daysInMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");

    // The Gregorian rule: 1900 is divisible by 100 but not by 400 and has no leap day, while 2000
    // is divisible by 400 and has one.
    QTest::newRow("Feb 1900, century") << 2 << 1900 << 28;
    QTest::newRow("Feb 2000, fourth century") << 2 << 2000 << 29;
    QTest::newRow("Feb 2004, leap") << 2 << 2004 << 29;
    QTest::newRow("Feb 1999, common") << 2 << 1999 << 28;
    // The Gregorian rule holds for early years too; the Julian calendar would give 29 here.
    QTest::newRow("Feb 100") << 2 << 100 << 28;
    QTest::newRow("January") << 1 << 1999 << 31;
    QTest::newRow("April") << 4 << 1999 << 30;
    QTest::newRow("June") << 6 << 1999 << 30;
    QTest::newRow("September") << 9 << 1999 << 30;
    QTest::newRow("November") << 11 << 1999 << 30;
    QTest::newRow("December") << 12 << 1999 << 31;
    // A month outside 1 to 12 is no error at this level: it gets 31 days.
    QTest::newRow("month 13") << 13 << 1999 << 31;
    QTest::newRow("month 0") << 0 << 1999 << 31;
}

void tst_Calendar::daysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(Access::DaysInMonth(month, year), days);
}

// The requested and the selected date differ when the day does not fit the new month. The request
// carries the surplus days into the following month, while the selection is shortened to the
// month's last day.
void tst_Calendar::setters_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<Prop>("prop");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("date");      // for Value
    QTest::addColumn<QDate>("requested"); // WillChangeDate's NewDate
    QTest::addColumn<QDate>("selected");

    const QDate none;
    // 31 February 1999 is three days past the 28th, so 3 March is announced and 28 February
    // selected.
    QTest::newRow("month into a shorter month")
        << QDate(1999, 1, 31) << Prop::Month << 2 << none << QDate(1999, 3, 3) << QDate(1999, 2, 28);
    // With 29 days in February only two are left over: 2 March is announced.
    QTest::newRow("month into February of a leap year")
        << QDate(2000, 1, 31) << Prop::Month << 2 << none << QDate(2000, 3, 2) << QDate(2000, 2, 29);
    QTest::newRow("month keeps a day that fits")
        << QDate(1999, 1, 15) << Prop::Month << 6 << none << QDate(1999, 6, 15) << QDate(1999, 6, 15);
    // 2001 has no 29 February: 1 March is announced and the 28th selected.
    QTest::newRow("year from 29 February")
        << QDate(2000, 2, 29) << Prop::Year << 2001 << none << QDate(2001, 3, 1) << QDate(2001, 2, 28);
    // This row and the next set the outermost years allowed; 99 and 10000 are refused in
    // outOfRange.
    QTest::newRow("year 100") << QDate(2000, 6, 1) << Prop::Year << 100 << none << QDate(100, 6, 1) << QDate(100, 6, 1);
    QTest::newRow("year 9999") << QDate(2000, 6, 1) << Prop::Year << 9999 << none << QDate(9999, 6, 1) << QDate(9999, 6, 1);
    QTest::newRow("day, last of month")
        << QDate(1999, 4, 1) << Prop::Day << 30 << none << QDate(1999, 4, 30) << QDate(1999, 4, 30);
    QTest::newRow("day 29 in leap February")
        << QDate(2004, 2, 1) << Prop::Day << 29 << none << QDate(2004, 2, 29) << QDate(2004, 2, 29);
    QTest::newRow("value, other year")
        << QDate(1999, 1, 31) << Prop::Value << 0 << QDate(2001, 3, 5) << QDate(2001, 3, 5) << QDate(2001, 3, 5);
    QTest::newRow("value, same month")
        << QDate(1999, 1, 31) << Prop::Value << 0 << QDate(1999, 1, 2) << QDate(1999, 1, 2) << QDate(1999, 1, 2);
    // Selecting the date that is already selected is not skipped: the full sequence of events and
    // host calls is expected, with equal old and new dates.
    QTest::newRow("value already selected")
        << QDate(1999, 1, 31) << Prop::Value << 0 << QDate(1999, 1, 31) << QDate(1999, 1, 31) << QDate(1999, 1, 31);
    QTest::newRow("day already selected")
        << QDate(1999, 1, 31) << Prop::Day << 31 << none << QDate(1999, 1, 31) << QDate(1999, 1, 31);
    QTest::newRow("value, first and last year")
        << QDate(100, 1, 1) << Prop::Value << 0 << QDate(9999, 12, 31) << QDate(9999, 12, 31) << QDate(9999, 12, 31);
}

// Every accepted setting ends in exactly WillChangeDate, the host's question and notice, and one
// DateChange, at which moment the control already shows the new date everywhere.
void tst_Calendar::setters()
{
    QFETCH(QDate, start);
    QFETCH(Prop, prop);
    QFETCH(int, value);
    QFETCH(QDate, date);
    QFETCH(QDate, requested);
    QFETCH(QDate, selected);

    Fixture f(start);
    setProp(f.calendar, prop, value, date);

    QCOMPARE(f.log, successLog(requested, start, selected));
    QCOMPARE(f.calendar.Value(), selected);
}

void tst_Calendar::outOfRange_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<Prop>("prop");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("description");

    const QDate april(1999, 4, 10);
    const QDate none;
    // The upper limit of Day is the length of the month shown, so the message says 30 for April
    // and 29 for February 2000.
    QTest::newRow("day 31 in April") << april << Prop::Day << 31 << none
                                     << "The value of Day must lie between 1 and 30.";
    QTest::newRow("day 0") << april << Prop::Day << 0 << none << "The value of Day must lie between 1 and 30.";
    QTest::newRow("day 30 in February 2000") << QDate(2000, 2, 1) << Prop::Day << 30 << none
                                             << "The value of Day must lie between 1 and 29.";
    QTest::newRow("month 0") << april << Prop::Month << 0 << none << "The value of Month must lie between 1 and 12.";
    QTest::newRow("month 13") << april << Prop::Month << 13 << none << "The value of Month must lie between 1 and 12.";
    QTest::newRow("year 99") << april << Prop::Year << 99 << none << "The value of Year must lie between 100 and 9999.";
    QTest::newRow("year 10000") << april << Prop::Year << 10000 << none
                                << "The value of Year must lie between 100 and 9999.";
    QTest::newRow("value without a date") << april << Prop::Value << 0 << none
                                          << "The value of Value must lie between 0100-01-01 and 9999-12-31.";
    // The day before the first allowed date; the next row has the day after the last.
    QTest::newRow("value in year 99") << april << Prop::Value << 0 << QDate(99, 12, 31)
                                      << "The value of Value must lie between 0100-01-01 and 9999-12-31.";
    QTest::newRow("value in year 10000") << april << Prop::Value << 0 << QDate(10000, 1, 1)
                                         << "The value of Value must lie between 0100-01-01 and 9999-12-31.";
}

// A value out of range is refused before anything happens: no event, no host call, no change.
void tst_Calendar::outOfRange()
{
    QFETCH(QDate, start);
    QFETCH(Prop, prop);
    QFETCH(int, value);
    QFETCH(QDate, date);
    QFETCH(QString, description);

    Fixture f(start);
    try {
        setProp(f.calendar, prop, value, date);
        // Reached only if the setter did not throw. QFAIL records the failure and leaves the test
        // function, so the checks below are not run.
        QFAIL("no error raised");
    } catch (const CalendarError &e) {
        QCOMPARE(e.number(), CalendarError::ErrorValueOutOfRange);
        // The literal is compared as well as the constant, so that a changed constant does not go
        // unnoticed by callers who know the number.
        QCOMPARE(e.number(), -2147221502);
        QCOMPARE(e.source(), QStringLiteral("TavoCalendar"));
        QCOMPARE(e.description(), description);
    }
    // An empty log shows that the range is checked before WillChangeDate is sent.
    QCOMPARE(f.log, QStringList());
    QCOMPARE(f.calendar.Value(), start);
    QCOMPARE(Access::cbxMonth(f.calendar)->currentIndex(), start.month() - 1);
    QCOMPARE(Access::txtYear(f.calendar)->text(), QString::number(start.year()));
}

void tst_Calendar::cancelledChange_data()
{
    QTest::addColumn<Prop>("prop");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("requested");

    QTest::newRow("day") << Prop::Day << 20 << QDate() << QDate(1999, 1, 20);
    // The listener that cancels sees the carried-over date: 31 February 1999 as 3 March.
    QTest::newRow("month") << Prop::Month << 2 << QDate() << QDate(1999, 3, 3);
    QTest::newRow("year") << Prop::Year << 2005 << QDate() << QDate(2005, 1, 31);
    QTest::newRow("value") << Prop::Value << 0 << QDate(2010, 7, 4) << QDate(2010, 7, 4);
}

void tst_Calendar::cancelledChange()
{
    QFETCH(Prop, prop);
    QFETCH(int, value);
    QFETCH(QDate, date);
    QFETCH(QDate, requested);

    const QDate start(1999, 1, 31);
    Fixture f(start);
    f.cancel = true;
    setProp(f.calendar, prop, value, date);

    // The log ends after the first entry: once a listener has cancelled, the host is not even
    // asked.
    QCOMPARE(f.log, QStringList{QStringLiteral("will %1").arg(text(requested))});
    QCOMPARE(f.calendar.Value(), start);
    QCOMPARE(Access::cbxMonth(f.calendar)->currentIndex(), 0);
    QCOMPARE(Access::txtYear(f.calendar)->text(), QStringLiteral("1999"));
    // A cancelled change must not leave a repaint behind, neither a pending partial one nor an
    // invalid region.
    QCOMPARE(Access::state(f.calendar).PartialRepaintPending, false);
    QCOMPARE(Access::invalid(f.calendar), QRegion());
}

void tst_Calendar::hostRefusesValue()
{
    const QDate start(1999, 1, 31);
    Fixture f(start);
    // The listener agrees here and the host does not, which moves the stop one step further than
    // in cancelledChange.
    f.host.allow = false;
    try {
        f.calendar.setMonth(2);
        QFAIL("no error raised");
    } catch (const CalendarError &e) {
        QCOMPARE(e.number(), CalendarError::ErrorValueChangeRefused);
        QCOMPARE(e.number(), -2147221501);
        QCOMPARE(e.source(), QStringLiteral("TavoCalendar"));
        QCOMPARE(e.description(), QStringLiteral("The container does not allow Value to change now."));
    }
    // WillChangeDate comes before the host's question, so listeners may hear of a change that then
    // ends in an error. Neither the notice nor DateChange follows.
    QCOMPARE(f.log, (QStringList{QStringLiteral("will 1999-03-03"), QStringLiteral("may change Value")}));
    QCOMPARE(f.calendar.Value(), start);
    QCOMPARE(Access::cbxMonth(f.calendar)->currentIndex(), 0);
}

void tst_Calendar::fieldsPassedThemselves_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("dayField");
    QTest::addColumn<bool>("monthField");
    QTest::addColumn<bool>("yearField");
    QTest::addColumn<int>("d"); // used where the field is not passed
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("y");
    QTest::addColumn<QDate>("requested");
    QTest::addColumn<QDate>("selected");

    // Day and Year are the control's own 31 and 1999, and the month is the caller's 2. That makes
    // 31 February: 3 March is requested and the 28th selected.
    QTest::newRow("field Day shortened into February")
        << QDate(1999, 1, 31) << true << false << true << 0 << 2 << 0 << QDate(1999, 3, 3) << QDate(1999, 2, 28);
    QTest::newRow("field Day, other year")
        << QDate(2000, 2, 29) << true << true << false << 0 << 0 << 2001 << QDate(2001, 3, 1) << QDate(2001, 2, 28);
    QTest::newRow("own day 1 with fields Month and Year")
        << QDate(1999, 1, 31) << false << true << true << 1 << 0 << 0 << QDate(1999, 1, 1) << QDate(1999, 1, 1);
    QTest::newRow("all three fields")
        << QDate(1999, 1, 31) << true << true << true << 0 << 0 << 0 << QDate(1999, 1, 31) << QDate(1999, 1, 31);
    QTest::newRow("own variables")
        << QDate(1999, 1, 31) << false << false << false << 31 << 2 << 1999 << QDate(1999, 3, 3) << QDate(1999, 2, 28);
}

// Callers may hand the control's own fields to SetSelectedDate; the old date is still the one
// held before, and a shortened day lands in whatever variable the caller passed.
void tst_Calendar::fieldsPassedThemselves()
{
    QFETCH(QDate, start);
    QFETCH(bool, dayField);
    QFETCH(bool, monthField);
    QFETCH(bool, yearField);
    QFETCH(int, d);
    QFETCH(int, m);
    QFETCH(int, y);
    QFETCH(QDate, requested);
    QFETCH(QDate, selected);

    Fixture f(start);
    CalendarState &s = Access::state(f.calendar);
    // Each reference is bound either to the control's field or to the test's own variable. With a
    // field, writing the new date also changes the argument, so the old date has to be saved
    // before anything is assigned.
    std::int32_t &dr = dayField ? s.Day : d;
    std::int32_t &mr = monthField ? s.Month : m;
    std::int32_t &yr = yearField ? s.Year : y;
    Access::SetSelectedDate(f.calendar, dr, mr, yr);

    // The expected old date is start even where the arguments were the fields that have been
    // overwritten.
    QCOMPARE(f.log, successLog(requested, start, selected));
    QCOMPARE(f.calendar.Value(), selected);
    // The day is an in-out argument: a shortened 31 comes back as 28 to the caller too, field or
    // not.
    QCOMPARE(dr, selected.day());
}

void tst_Calendar::changeInsideMonthIsPartial()
{
    Fixture f(QDate(1999, 3, 10));
    f.calendar.setDay(20);
    const CalendarState &s = Access::state(f.calendar);
    // The day left and the day entered, in that order: within one month these two cells are the
    // ones noted as changed.
    QCOMPARE(s.ChangedDays[0], 10);
    QCOMPARE(s.ChangedDays[1], 20);

    // s is a reference to the live state, so the checks below see what this call left.
    f.calendar.setMonth(4);
    QCOMPARE(s.ChangedDays[0], 10); // a change of month leaves them as they were
    QCOMPARE(s.ChangedDays[1], 20);
}

void tst_Calendar::navigationWrittenUnderGuard()
{
    Fixture f(QDate(1999, 1, 31));
    QStringList seen;
    const CalendarState &s = Access::state(f.calendar);
    // Connected after the Fixture has placed its date, so that the writes of the set-up are not
    // counted. The flag is printed by arg() as 1 or 0.
    QObject::connect(Access::cbxMonth(f.calendar), &QComboBox::currentIndexChanged, [&](int index) {
        seen << QStringLiteral("list %1 %2").arg(index).arg(s.UpdatingNavigation);
    });
    QObject::connect(Access::txtYear(f.calendar), &QLineEdit::textChanged, [&](const QString &t) {
        seen << QStringLiteral("box %1 %2").arg(t).arg(s.UpdatingNavigation);
    });

    f.calendar.setValue(QDate(2003, 5, 6));
    f.calendar.setYear(2004); // month unchanged: the list is not written
    // From January 1999 to May 2003 the list is written first, with index 4, then the box. The 1
    // at the end of each entry shows that the guard was up at the time of the signal.
    QCOMPARE(seen, (QStringList{"list 4 1", "box 2003 1", "box 2004 1"}));
    QCOMPARE(s.UpdatingNavigation, false);
}

// The box is rewritten only when its number differs from the year.
void tst_Calendar::yearBoxKeptWhenItReadsTheYear()
{
    Fixture f(QDate(999, 1, 31));
    // The leading space makes the text differ from "999" while the number stays the same, so any
    // rewriting of the box would show.
    Access::txtYear(f.calendar)->setText(QStringLiteral(" 999"));
    f.calendar.setMonth(3);
    QCOMPARE(Access::txtYear(f.calendar)->text(), QStringLiteral(" 999"));
    f.calendar.setYear(2000);
    QCOMPARE(Access::txtYear(f.calendar)->text(), QStringLiteral("2000"));
}

void tst_Calendar::initProperties()
{
    Calendar calendar;
    int events = 0;
    // The handlers take no arguments, which Qt allows for a signal that has some. They count the
    // events, and there must be none while the first values are set.
    QObject::connect(&calendar, &Calendar::WillChangeDate, [&] { ++events; });
    QObject::connect(&calendar, &Calendar::DateChange, [&] { ++events; });

    // Today is read on both sides of the call, since midnight may fall between them; either date
    // is then accepted.
    const QDate before = QDate::currentDate();
    calendar.UserControl_InitProperties();
    const QDate after = QDate::currentDate();

    QVERIFY(calendar.Value() == before || calendar.Value() == after);
    QCOMPARE(events, 0);
    QCOMPARE(Access::cbxMonth(calendar)->currentIndex(), calendar.Month() - 1);
    QCOMPARE(Access::txtYear(calendar)->text(), QString::number(calendar.Year()));
    const CalendarState &s = Access::state(calendar);
    QCOMPARE(s.DayNameFormat, 1);
    // Names are counted from 1, Sunday first, whatever StartOfWeek says.
    QCOMPARE(s.DayNames[1], QStringLiteral("Sun"));
    QCOMPARE(s.DayNames[7], QStringLiteral("Sat"));
    QCOMPARE(s.ShowIterrationButtons, true);
    QCOMPARE(s.MonthReadOnly, false);
    QCOMPARE(s.YearReadOnly, false);
    QCOMPARE(s.Locked, false);
    QCOMPARE(s.StartOfWeek, 0);
    QCOMPARE(s.DayColor, 0u);
    QCOMPARE(s.DayNameColor, 0u);
    QCOMPARE(s.UpdatingNavigation, false);
}

void tst_Calendar::dayNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("short") << 0 << QStringList{"S", "M", "T", "W", "T", "F", "S"};
    QTest::newRow("medium") << 1 << QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QTest::newRow("long") << 2
                          << QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // An unknown format shows the dates behind the names: seven days in a row from 4 August 1996,
    // a Sunday, written day first.
    QTest::newRow("out of range: general date form")
        << 3 << QStringList{"04/08/1996", "05/08/1996", "06/08/1996", "07/08/1996", "08/08/1996", "09/08/1996", "10/08/1996"};
}

void tst_Calendar::dayNames()
{
    QFETCH(int, format);
    QFETCH(QStringList, names);

    Calendar calendar;
    calendar.UserControl_InitProperties();
    CalendarState &s = Access::state(calendar);
    s.DayNameFormat = format;
    // Setting the format in the state does not rebuild the names by itself in this test; the call
    // has to follow.
    Access::buildDayNames(calendar);
    // Element 0 is left out, as the names begin at 1.
    QCOMPARE(QStringList(s.DayNames.begin() + 1, s.DayNames.end()), names);
}

void tst_Calendar::publishedDescriptions()
{
    const QMetaObject &meta = Calendar::staticMetaObject;
    // A missing entry gives an empty string, so that the comparison fails with a readable message
    // instead of asking for an entry at index -1.
    auto info = [&](const char *name) {
        const int i = meta.indexOfClassInfo(name);
        return i < 0 ? QString() : QString::fromUtf8(meta.classInfo(i).value());
    };
    QCOMPARE(info("Day.Description"), QStringLiteral("Returns/Sets the Day number of the selected date."));
    QCOMPARE(info("Value.Description"), QStringLiteral("Returns/Sets the currently selected date in the control."));
    for (const char *name : {"Day", "Month", "Year", "Value"}) {
        // The temporary QByteArray lives until the end of the whole expression, so the pointer is
        // still valid inside info().
        QCOMPARE(info((QByteArray(name) + ".Category").constData()), QStringLiteral("Data"));
        QVERIFY(meta.property(meta.indexOfProperty(name)).isWritable());
    }

    // The property system reaches the same setters; a refusal there is a warning.
    Calendar calendar;
    Access::place(calendar, QDate(1999, 4, 10));
    QVERIFY(calendar.setProperty("Value", QDate(2001, 3, 5)));
    QCOMPARE(calendar.property("Day").toInt(), 5);
    // Announced before the call that triggers it. Unlike setMonth(13), which throws, the property
    // write reports the refusal as a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Month was not set"));
    calendar.setProperty("Month", 13);
    // Still the 3 of 5 March 2001, which was set through Value above.
    QCOMPARE(calendar.Month(), 3);
}

void tst_Calendar::navigationChildren()
{
    Calendar calendar;
    // The children are looked up by object name, so these names are part of what has to be kept.
    auto *ctlFocus = calendar.findChild<QLineEdit *>("ctlFocus");
    auto *txtYear = calendar.findChild<QLineEdit *>("txtYear");
    auto *cbxMonth = calendar.findChild<QComboBox *>("cbxMonth");
    auto *btnNext = calendar.findChild<QToolButton *>("btnNext");
    auto *btnPrev = calendar.findChild<QToolButton *>("btnPrev");
    QVERIFY(ctlFocus && txtYear && cbxMonth && btnNext && btnPrev);

    // The focus field lies wholly to the left of the visible area.
    QVERIFY(ctlFocus->geometry().right() < 0);
    // Four digits are enough for the largest year, 9999.
    QCOMPARE(txtYear->maxLength(), 4);
    QCOMPARE(txtYear->toolTip(), QStringLiteral("Year"));
    QCOMPARE(cbxMonth->toolTip(), QStringLiteral("Month"));
    QCOMPARE(btnNext->toolTip(), QStringLiteral("Go To Next Month"));
    QCOMPARE(btnPrev->toolTip(), QStringLiteral("Go To Previous Month"));
    QVERIFY(!cbxMonth->isEditable());
    QCOMPARE(cbxMonth->count(), 12);
    QCOMPARE(cbxMonth->itemText(0), QStringLiteral("January"));
    QCOMPARE(cbxMonth->itemText(11), QStringLiteral("December"));

    // Black arrows on a clear ground; disabled they look the same.
    struct Arrow { QToolButton *button; QSize size; QPoint black; };
    // Each arrow comes with its size and one pixel known to lie within the black shape; the two
    // differ in width.
    for (const Arrow &arrow : {Arrow{btnNext, QSize(13, 12), QPoint(4, 5)}, Arrow{btnPrev, QSize(12, 12), QPoint(7, 5)}}) {
        // A ratio of 1.0 is asked for explicitly, so that the result does not depend on the
        // screen.
        const QImage normal = arrow.button->icon().pixmap(arrow.size, 1.0).toImage();
        QCOMPARE(normal.size(), arrow.size);
        // The corner lies outside the arrow and must be fully transparent.
        QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
        QCOMPARE(normal.pixel(arrow.black), qRgb(0, 0, 0));
        QCOMPARE(arrow.button->icon().pixmap(arrow.size, 1.0, QIcon::Disabled).toImage(), normal);
        const QImage doubled = arrow.button->icon().pixmap(arrow.size, 2.0).toImage();
        // At ratio 2.0 the image has twice the pixels each way: 13 by 12 becomes 26 by 24.
        QCOMPARE(doubled.size(), arrow.size * 2);
        // One pixel becomes a block of two by two. For the next button (4, 5) covers (8, 10) to
        // (9, 11), and the lower right of these is checked.
        QCOMPARE(doubled.pixel(arrow.black * 2 + QPoint(1, 1)), qRgb(0, 0, 0));
    }
}

// The children take the places the layout gives them, and the boxes leave a row too narrow.
void tst_Calendar::childrenFollowResize()
{
    Calendar calendar;
    calendar.UserControl_InitProperties();
    calendar.show(); // a hidden widget hears of its size only when shown
    calendar.resize(232, 183);
    const CalendarState &s = Access::state(calendar);
    auto *txtYear = calendar.findChild<QLineEdit *>("txtYear");
    auto *cbxMonth = calendar.findChild<QComboBox *>("cbxMonth");
    auto *btnNext = calendar.findChild<QToolButton *>("btnNext");
    auto *btnPrev = calendar.findChild<QToolButton *>("btnPrev");

    QCOMPARE(s.CellWidth, 32);
    QCOMPARE(s.NavigationRect.Bottom, 25);
    QCOMPARE(btnPrev->geometry(), QRect(1, 1, 17, 24));
    // The row adds up: the previous button ends at 18, the list runs from 20 to 173, the year box
    // follows at once and ends at 206, and the next button goes from 208 to 225, which is 1 + 7 *
    // 32.
    QCOMPARE(btnNext->geometry(), QRect(208, 1, 17, 24));
    QCOMPARE(cbxMonth->geometry(), QRect(20, 3, 153, 21));
    QCOMPARE(txtYear->geometry(), QRect(173, 3, 33, 21));
    // Computed from the font, since the height of the day name row differs between systems.
    QCOMPARE(s.DayGridRect.Top, s.DayNameRect.Top + QFontMetrics(calendar.font()).height() + 6);
    QCOMPARE(s.FocusRect.Left, Access::layout(calendar).DayCellLeft(calendar.Day()) + 1);

    // 85 and 86 are the two sides of the limit: one pixel decides whether the boxes are shown.
    // Going back up checks that hiding them is undone.
    calendar.resize(85, 183);
    QVERIFY(cbxMonth->isHidden());
    QVERIFY(txtYear->isHidden());
    calendar.resize(86, 183);
    QVERIFY(!cbxMonth->isHidden());
    QVERIFY(!txtYear->isHidden());

    // Starts as AreaNone, so the expected answer can come only from HitTest writing to it. The
    // point (10, 10) lies above the navigation row's lower edge at 25.
    CalendarArea area = AreaNone;
    QDate hit;
    calendar.HitTest(10, 10, area, hit);
    QCOMPARE(area, AreaNavigation);
}

VANTLE_TEST_MAIN(tst_Calendar)
#include "tst_calendar.moc"
