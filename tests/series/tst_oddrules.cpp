/*
 * Feeds unusual recurrence rules to RepeatingItem and checks that each is either refused with a
 * telling reason or answered. calendarWith wraps a rule in a small calendar, which fromICalendar
 * reads; an accepted item goes into a SeriesAgenda that is asked about many days in a row. The
 * last test builds its rules as RepeatRule values and passes them to create, which has to refuse
 * impossible dates as reading does.
 */
#include "seriesagenda.h"
#include "testsupport.h"

// Rules that other programs and servers may write: parts out of range are refused with a reason
// that names them; rules that are sound but never fall, or fall rarely, are answered (the ctest
// time limit catches a search that runs away).

namespace {

// The rules are pasted in as whole lines, so the caller ends each with CRLF; without it SUMMARY
// would run on from the rule. The alarm is there because nextReminderAfter needs a reminder to
// find.
QByteArray calendarWith(const QByteArray &rules, const QByteArray &start = "20261225T140000")
{
    return "BEGIN:VCALENDAR\r\nPRODID:-//Test//Test//EN\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
           "UID:odd-rule\r\nDTSTAMP:20261218T093420Z\r\nDTSTART:"
           + start + "\r\n" + rules + "SUMMARY:Review\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Review\r\n"
           "TRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// After the start (25 December 2026, 14:00), which is an occurrence whatever the rule.
const QDateTime Asked(QDate(2026, 12, 26), QTime(0, 0));

} // namespace

class TestOddRules : public QObject
{
    Q_OBJECT

private slots:
    void refusedAtReading_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("reason"); // a part of what the refusal says
        // A month holds at most five of any weekday, counted from either end.
        QTest::newRow("sixth-last Friday of a month") << QByteArray("FREQ=MONTHLY;BYDAY=-6FR") << "BYDAY";
        // One part in range does not save the rule: 1MO is sound, 6MO is not.
        QTest::newRow("sixth Monday in a monthly rule with others") << QByteArray("FREQ=MONTHLY;BYDAY=1MO,6MO") << "BYDAY";
        // A year of 366 days is 52 weeks and 2 days, so no weekday comes more than 53 times.
        QTest::newRow("54th Monday of a year") << QByteArray("FREQ=YEARLY;BYDAY=54MO") << "BYDAY";
        // With BYMONTH the ordinal counts within the month even in a yearly rule, so the limit is
        // 5 and not 53.
        QTest::newRow("sixth Monday of a named month") << QByteArray("FREQ=YEARLY;BYMONTH=3;BYDAY=6MO") << "BYDAY";
        QTest::newRow("ordinal weekday in a weekly rule") << QByteArray("FREQ=WEEKLY;BYDAY=2TU") << "BYDAY";
        QTest::newRow("ordinal weekday with week numbers") << QByteArray("FREQ=YEARLY;BYWEEKNO=20;BYDAY=1MO") << "BYDAY";
        QTest::newRow("31 April") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4") << "BYMONTHDAY";
        // Counted from the end, -31 is the 1st of a month of 31 days. The four months named have
        // 30, so there is no such day.
        QTest::newRow("31st of short months only") << QByteArray("FREQ=YEARLY;BYMONTHDAY=-31;BYMONTH=4,6,9,11") << "BYMONTHDAY";
        QTest::newRow("30 February daily") << QByteArray("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30") << "BYMONTHDAY";
        // The 29th does fall in leap years, so the reason must name the value at fault, 30, and
        // not just the part.
        QTest::newRow("29 or 30 February") << QByteArray("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29,30") << "BYMONTHDAY=30";
        QTest::newRow("30 February yearly") << QByteArray("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30") << "BYMONTHDAY";
        QTest::newRow("day of the month in a weekly rule") << QByteArray("FREQ=WEEKLY;BYMONTHDAY=3") << "BYMONTHDAY";
        QTest::newRow("day 367 of the year") << QByteArray("FREQ=YEARLY;BYYEARDAY=367") << "BYYEARDAY";
        QTest::newRow("day of the year in a monthly rule") << QByteArray("FREQ=MONTHLY;BYYEARDAY=100") << "BYYEARDAY";
        QTest::newRow("week 54") << QByteArray("FREQ=YEARLY;BYWEEKNO=-54") << "BYWEEKNO";
        QTest::newRow("week number in a monthly rule") << QByteArray("FREQ=MONTHLY;BYWEEKNO=3") << "BYWEEKNO";
        QTest::newRow("position beyond a year") << QByteArray("FREQ=MONTHLY;BYDAY=MO;BYSETPOS=367") << "BYSETPOS";
        // BYSETPOS picks from the set that other BY parts make, and here there is none.
        QTest::newRow("position alone") << QByteArray("FREQ=MONTHLY;BYSETPOS=2") << "BYSETPOS";
        // The line break inside the value ends the RRULE and starts a second property. The RRULE
        // is sound, so the refusal has to come from the EXRULE.
        QTest::newRow("an exception rule out of range")
            << QByteArray("FREQ=DAILY\r\nEXRULE:FREQ=MONTHLY;BYDAY=-6FR") << "BYDAY";
    }
    void refusedAtReading()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!RepeatingItem::fromICalendar(calendarWith("RRULE:" + rule + "\r\n"), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // Rules within range that fall on no day at all, and one that falls once in decades: every
    // question is answered, the impossible ones with nothing, asked again and again.
    void soundRulesAnswered_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QDate>("first"); // after the start; null: none
        // The fifth Monday of a month is the 29th at the earliest, so it is never the 1st.
        QTest::newRow("first day of the month a fifth Monday") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=5MO") << QDate();
        // Three days in a row hold at most one Monday, so the set never has a fifth member.
        QTest::newRow("fifth of a set of three")
            << QByteArray("FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=1,2,3;BYMONTH=2;BYSETPOS=5") << QDate();
        // 29 February is day 60 of the year and can never be day 1.
        QTest::newRow("hourly on 29 February, the first day of the year")
            << QByteArray("FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=SU;BYYEARDAY=1") << QDate();
        // Day -1 of the year is 31 December, which BYMONTH=1 rules out.
        QTest::newRow("every minute of a day that never comes")
            << QByteArray("FREQ=MINUTELY;BYMONTH=1;BYYEARDAY=-1") << QDate();
        // The count is never used up, so it cannot be what ends the search.
        QTest::newRow("counted, never") << QByteArray("FREQ=MONTHLY;COUNT=3;BYMONTHDAY=1;BYDAY=5MO") << QDate();
        // From one leap year to the next the weekday of 29 February moves on by five: Tuesday in
        // 2028, Sunday in 2032, Friday in 2036, Wednesday in 2040, Monday in 2044.
        QTest::newRow("29 February a Monday, yearly")
            << QByteArray("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO") << QDate(2044, 2, 29);
        QTest::newRow("29 February a Monday, daily")
            << QByteArray("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO") << QDate(2044, 2, 29);
        // February has a fifth Monday only when it has 29 days and starts on a Monday: the 1st,
        // 8th, 15th, 22nd and 29th. That gives the same date as the two rows above.
        QTest::newRow("fifth Monday of February") << QByteArray("FREQ=MONTHLY;BYMONTH=2;BYDAY=5MO") << QDate(2044, 2, 29);
    }
    void soundRulesAnswered()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QDate, first);
        QString error;
        const auto item = RepeatingItem::fromICalendar(calendarWith("RRULE:" + rule + "\r\n"), &error);
        QVERIFY2(item, qPrintable(error));
        // Among many ordinary items, as the scheduler holds them.
        QList<RepeatingItem> items{*item};
        const SeriesAgenda agenda(items);
        // The questions run from 26 December 2026 to 13 February 2027, all before any expected
        // date, so the answer must be the same each time and each of these days must be empty.
        for (int question = 0; question < 50; ++question) {
            const auto next = agenda.nextReminderAfter(Asked.addDays(question));
            QCOMPARE(next.has_value(), first.isValid());
            if (next)
                QCOMPARE(next->occurrence.start, QDateTime(first, QTime(14, 0)));
            QVERIFY(agenda.occurrencesOn(Asked.date().addDays(question)).isEmpty());
        }
        if (first.isValid())
            QCOMPARE(agenda.occurrencesOn(first).size(), 1);
    }

    // libical takes a date-only DTSTAMP, then writes it in a form it refuses: such an item would
    // be lost at the next reading after it was saved.
    void refusedWhenItWouldNotReadBack()
    {
        QByteArray text = calendarWith("RRULE:FREQ=DAILY\r\n");
        // The text must match the line in calendarWith exactly. If it did not, nothing would be
        // replaced and the item would be read as sound.
        text.replace("DTSTAMP:20261218T093420Z", "DTSTAMP:20261218");
        QString error;
        QVERIFY(!RepeatingItem::fromICalendar(text, &error));
        QVERIFY2(error.contains(QLatin1String("DTSTAMP")), qPrintable(error));
    }

    // The frequency travels as an int, which a test table can hold without registering the enum,
    // and is cast back in the test.
    void createRefusesWhatNeverFalls_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("monthDay");
        QTest::newRow("monthly in April on the 31st") << int(RepeatRule::Frequency::Monthly) << 4 << 31;
        QTest::newRow("monthly in February on the 30th") << int(RepeatRule::Frequency::Monthly) << 2 << 30;
        QTest::newRow("daily in November on the 31st") << int(RepeatRule::Frequency::Daily) << 11 << 31;
    }
    void createRefusesWhatNeverFalls()
    {
        QFETCH(int, frequency);
        QFETCH(int, month);
        QFETCH(int, monthDay);
        RepeatRule rule;
        rule.frequency = RepeatRule::Frequency(frequency);
        rule.month = month;
        rule.monthDay = monthDay;
        QString error;
        QVERIFY(!RepeatingItem::create({QStringLiteral("never"), QStringLiteral("Never"), QDate(2026, 1, 1), QTime(9, 0), {}, rule, {}},
                                       &error));
        // The reason uses the iCalendar name of the part, although the rule was given as fields
        // and not as text.
        QVERIFY2(error.contains(QLatin1String("BYMONTHDAY")), qPrintable(error));
    }
};

VANTLE_TEST_MAIN(TestOddRules)
#include "tst_oddrules.moc"
