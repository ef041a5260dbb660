#include "icaleventmapping.h"
#include "itemcalendarwriter.h"
#include "itemfilekey.h"
#include "repeatingitem.h"

#include <QTest>

#include <libical/ical.h>

namespace {

QByteArray calendarOf(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray vevent(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T080000Z\r\n" + lines + "END:VEVENT\r\n";
}

const QByteArray Berlin = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                          "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                          "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nEND:STANDARD\r\n"
                          "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// The dates an event falls on from 2001 to 2028, as a calendar program expands it.
QList<QDate> occurrences(const QByteArray &text)
{
    QList<QDate> dates;
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    icalcomponent *vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    const icaltimetype start = icalcomponent_get_dtstart(vevent);
    icalproperty *rule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
    if (!rule) {
        dates.append(QDate(start.year, start.month, start.day));
    } else {
        icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && t.year < 2029;
             t = icalrecur_iterator_next(it)) {
            if (t.year >= 2001)
                dates.append(QDate(t.year, t.month, t.day));
        }
        icalrecur_iterator_free(it);
    }
    icalcomponent_free(calendar);
    return dates;
}

} // namespace

class tst_IcalEventMapping : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void eventsOfOtherClients_data();
    void eventsOfOtherClients();
    void keptTextsGiveWayToTheirChange();
    void repeatingItemsComeBackAsTheyWent();
};

void tst_IcalEventMapping::roundTrip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("dated") << "20261231.pdt" << "23:59" << "Pay the rent";
    QTest::newRow("weekly") << "Sundays.pdt" << "00:00" << "Water the plants";
    QTest::newRow("weekly Saturday") << "Saturdays.pdt" << "07:30" << "Market";
    QTest::newRow("monthly") << "Day_1.pdt" << "09:00" << "Invoices";
    QTest::newRow("monthly 31") << "Day_31.pdt" << "18:00" << "Month end";
    QTest::newRow("monthly 29") << "Day_29.pdt" << "18:00" << "Not in February mostly";
    QTest::newRow("yearly") << "Yly_1224.pdt" << "12:00" << "Presents";
    QTest::newRow("yearly 29 February") << "Yly_0229.pdt" << "08:15" << "Leap day";
    QTest::newRow("escapes") << "Mondays.pdt" << "10:00" << "a, b; c\\d \\n “quoted” 'single' :x";
    QTest::newRow("non-ASCII") << "20270101.pdt" << "10:00" << "Grüße – 日本語 – 🎉";
    QTest::newRow("long") << "20270101.pdt" << "10:00" << QString(500, QLatin1Char('x')) + QStringLiteral(" é");
    // Texts from files written by other means, which the dialogs would have written otherwise.
    QTest::newRow("time without a leading zero") << "Day_5.pdt" << "9:05" << "Early";
    QTest::newRow("time with seconds and marker") << "Yly_0101.pdt" << "9:05:30 PM" << "Late";
    QTest::newRow("straight quote") << "Fridays.pdt" << "11:00" << "say\"hi\"";
    QTest::newRow("blanks around") << "20270102.pdt" << "11:00" << "  padded  ";
    QTest::newRow("tab") << "20270103.pdt" << "11:00" << "a\tb";
}

// Read back exactly, and shown by a calendar program on the days the program shows it, never on
// others (a Day_31 item in no 30-day month, a 29 February one only in leap years).
void tst_IcalEventMapping::roundTrip()
{
    QFETCH(QString, fileName);
    QFETCH(QString, time);
    QFETCH(QString, message);
    const SyncItem item{fileName, {time, message}};
    const IcalEventMapping mapping;
    const QByteArray text = mapping.toEvent(item, QStringLiteral("uid-1@example.org"));
    const EventMapping::Event back = mapping.fromEvent(text);
    QVERIFY2(back.item, qPrintable(back.reason + QLatin1Char('\n') + QString::fromUtf8(text)));
    QCOMPARE(back.item->fileName, item.fileName);
    QCOMPARE(back.item->item.Time, item.item.Time);
    QCOMPARE(back.item->item.Message, item.item.Message);
    QCOMPARE(back.uid, QStringLiteral("uid-1@example.org"));
    QVERIFY(back.reason.isEmpty());
    QCOMPARE(mapping.toEvent(item, QStringLiteral("uid-1@example.org")), text);

    const auto key = ItemFileKey::fromFileName(fileName);
    QVERIFY(key);
    QList<QDate> expected;
    if (key->kind() == Daily) {
        expected.append(key->sampleDate());
    } else {
        for (QDate d(2001, 1, 1); d.year() < 2029; d = d.addDays(1)) {
            if (key->appliesTo(d))
                expected.append(d);
        }
    }
    QCOMPARE(occurrences(text), expected);
}

void tst_IcalEventMapping::eventsOfOtherClients_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("item"); // "file time message", "Repeating/file message", or empty for none
    QTest::addColumn<QString>("reason"); // a part of the reason when there is no item

    QTest::newRow("UTC") << calendarOf(vevent("u1", "DTSTART:20261220T093000Z\r\nDTEND:20261220T100000Z\r\nSUMMARY:Dentist\r\n"))
                         << "u1" << "20261220.pdt 09:30 Dentist" << "";
    // The machine's clock is UTC: a series in a zone with summer time would move an hour twice a
    // year, one in UTC is exact.
    QTest::newRow("time zone with summer time")
        << calendarOf(Berlin + vevent("u2", "DTSTART;TZID=Europe/Berlin:20260701T090000\r\n"
                                            "RRULE:FREQ=WEEKLY;BYDAY=WE\r\nSUMMARY:Stand-up\r\n"))
        << "u2" << "Repeating/u2.ics Stand-up" << "";
    QTest::newRow("UTC series")
        << calendarOf(vevent("u2", "DTSTART:20260701T070000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=WE\r\nSUMMARY:Stand-up\r\n"))
        << "u2" << "Wednesdays.pdt 07:00 Stand-up" << "";
    QTest::newRow("alarm before the start")
        << calendarOf(vevent("u3", "DTSTART:20261224T180000\r\nSUMMARY:Dinner\\, family\r\nDESCRIPTION:Bring wine\r\n"
                                  "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Dinner\r\nEND:VALARM\r\n"))
        << "u3" << "Repeating/u3.ics Dinner, family" << "";
    QTest::newRow("alarm at a fixed moment")
        << calendarOf(vevent("u3", "DTSTART:20261224T180000\r\nSUMMARY:Dinner\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                  "TRIGGER;VALUE=DATE-TIME:20261224T120000Z\r\nEND:VALARM\r\n"))
        << "u3" << "" << "Dinner: has an alarm at a fixed moment";
    QTest::newRow("alarm at the start and description")
        << calendarOf(vevent("u3", "DTSTART:20261224T180000\r\nSUMMARY:Dinner\\, family\r\nDESCRIPTION:Bring wine\r\n"
                                  "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=START:PT0S\r\nDESCRIPTION:Dinner\r\n"
                                  "END:VALARM\r\n"))
        << "u3" << "20261224.pdt 18:00 Dinner, family" << "";
    QTest::newRow("cancelled")
        << calendarOf(vevent("u14", "DTSTART:20261224T180000\r\nSTATUS:CANCELLED\r\nSUMMARY:Dinner\r\n"))
        << "u14" << "" << "Dinner: cancelled";
    QTest::newRow("cancelled by the calendar")
        << QByteArray(calendarOf(vevent("u15", "DTSTART:20261224T180000\r\nSUMMARY:Dinner\r\n")))
               .replace("VERSION:2.0", "VERSION:2.0\r\nMETHOD:CANCEL")
        << "u15" << "" << "Dinner: cancelled";
    QTest::newRow("monthly on its start's day")
        << calendarOf(vevent("u4", "DTSTART:20260131T080000\r\nRRULE:FREQ=MONTHLY\r\nSUMMARY:Rent\r\n"))
        << "u4" << "Day_31.pdt 08:00 Rent" << "";
    QTest::newRow("yearly on its start's day")
        << calendarOf(vevent("u5", "DTSTART:20240229T080000\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Leap\r\n"))
        << "u5" << "Yly_0229.pdt 08:00 Leap" << "";
    QTest::newRow("moved occurrence")
        << calendarOf(vevent("u6", "DTSTART:20260105T090000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Gym\r\n")
                      + vevent("u6", "RECURRENCE-ID:20260112T090000\r\nDTSTART:20260113T090000\r\nSUMMARY:Gym\r\n"))
        << "u6" << "Repeating/u6.ics Gym" << "";
    QTest::newRow("excluded date")
        << calendarOf(vevent("u7", "DTSTART:20260105T090000\r\nRRULE:FREQ=WEEKLY\r\nEXDATE:20260112T090000\r\nSUMMARY:Yoga\r\n"))
        << "u7" << "Repeating/u7.ics Yoga" << "";
    QTest::newRow("hourly, with an exception")
        << calendarOf(vevent("u7", "DTSTART:20260105T090000\r\nRRULE:FREQ=HOURLY\r\nEXDATE:20260105T100000\r\nSUMMARY:Yoga\r\n"))
        << "u7" << "" << "Yoga: a recurrence the items cannot hold (FREQ=HOURLY)";
    QTest::newRow("two weekdays")
        << calendarOf(vevent("u8", "DTSTART:20260105T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nSUMMARY:Swim\r\n"))
        << "u8" << "Repeating/u8.ics Swim" << "";
    QTest::newRow("daily")
        << calendarOf(vevent("u9", "DTSTART:20260105T090000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Pills\r\n"))
        << "u9" << "Repeating/u9.ics Pills" << "";
    QTest::newRow("every other week")
        << calendarOf(vevent("u10", "DTSTART:20260105T090000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nSUMMARY:Bins\r\n"))
        << "u10" << "Repeating/u10.ics Bins" << "";
    QTest::newRow("all day")
        << calendarOf(vevent("u11", "DTSTART;VALUE=DATE:20261225\r\nSUMMARY:Holiday\r\n"))
        << "u11" << "" << "Holiday: an all-day event";
    QTest::newRow("no summary")
        << calendarOf(vevent("u12", "DTSTART:20261225T100000\r\n")) << "u12" << "" << ": no summary";
    QTest::newRow("a year no calendar shows")
        << calendarOf(vevent("u13", "DTSTART:00500315T100000\r\nSUMMARY:Ides\r\n")) << "u13" << ""
        << "Ides: a date outside the years 100 to 9999";
    QTest::newRow("not iCalendar") << QByteArray("<html>oops</html>") << "" << "" << "not iCalendar";
}

void tst_IcalEventMapping::eventsOfOtherClients()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, uid);
    QFETCH(QString, item);
    QFETCH(QString, reason);
    const EventMapping::Event got = IcalEventMapping().fromEvent(text);
    QCOMPARE(got.uid, uid);
    if (item.isEmpty()) {
        QVERIFY2(!got.item, qPrintable(got.item ? got.item->fileName : QString()));
        QVERIFY2(got.reason.contains(reason), qPrintable(got.reason));
    } else {
        QVERIFY2(got.item, qPrintable(got.reason));
        if (got.item->isRepeating()) {
            QCOMPARE(got.item->fileName + QLatin1Char(' ') + got.item->item.Message, item);
            const auto series = RepeatingItem::fromICalendar(got.item->calendar, nullptr);
            QVERIFY(series);
            QCOMPARE(got.item->item.Time, repeatingSyncItem(*series).item.Time); // as read from the store
        } else {
            QCOMPARE(got.item->fileName + QLatin1Char(' ') + got.item->item.Time + QLatin1Char(' ') + got.item->item.Message, item);
        }
    }
}

// A phone that changes the start or the summary of an event whose texts were kept keeps the
// old X- properties: what the phone changed wins.
void tst_IcalEventMapping::keptTextsGiveWayToTheirChange()
{
    const IcalEventMapping mapping;
    QByteArray text = mapping.toEvent({QStringLiteral("Day_5.pdt"), {QStringLiteral("9:05"), QStringLiteral("say\"hi\"")}},
                                      QStringLiteral("u"));
    QVERIFY(text.contains(ItemCalendarWriter::ItemTimeProperty));
    QVERIFY(text.contains(ItemCalendarWriter::ItemMessageProperty));
    text.replace("T090500", "T100500").replace("SUMMARY:say\"hi\"", "SUMMARY:Call Bob");
    QVERIFY(text.contains("SUMMARY:Call Bob"));
    const EventMapping::Event got = mapping.fromEvent(text);
    QVERIFY2(got.item, qPrintable(got.reason));
    QCOMPARE(got.item->item.Time, QStringLiteral("10:05"));
    QCOMPARE(got.item->item.Message, QStringLiteral("Call Bob"));
}

// A repeating item goes up whole and comes back as the same item, also one the item files
// could hold (every Monday, reminding at its start), and one with an exception and a moved
// occurrence.
void tst_IcalEventMapping::repeatingItemsComeBackAsTheyWent()
{
    RepeatingItem::Fields fields{QStringLiteral("series-1"), QStringLiteral("Stand-up"), QDate(2026, 1, 5), QTime(9, 0),
                                 {}, {}, {}};
    fields.rule.frequency = RepeatRule::Frequency::Weekly;
    fields.rule.weekdays = {1};
    QString error;
    auto plain = RepeatingItem::create(fields, &error);
    QVERIFY2(plain, qPrintable(error));
    fields.uid = QStringLiteral("series-2");
    fields.zone = QStringLiteral("Europe/Berlin");
    fields.reminders = {ReminderOffset{0, 600}};
    auto changed = RepeatingItem::create(fields, &error);
    QVERIFY2(changed, qPrintable(error));
    changed->skip(QStringLiteral("20260112T090000"));
    QVERIFY(changed->move(QStringLiteral("20260119T090000"), QDate(2026, 1, 20), QTime(10, 0), &error));

    const IcalEventMapping mapping;
    for (const RepeatingItem &item : {*plain, *changed}) {
        const SyncItem sent = repeatingSyncItem(item);
        const QByteArray text = mapping.toEvent(sent, QStringLiteral("ignored"));
        QVERIFY(text.contains("UID:" + item.uid().toUtf8()));
        const EventMapping::Event got = mapping.fromEvent(text);
        QVERIFY2(got.item, qPrintable(got.reason));
        QCOMPARE(got.uid, item.uid());
        QCOMPARE(*got.item, sent);
        QCOMPARE(mapping.updateEvent(text, sent, QStringLiteral("ignored")), text);
    }
}

QTEST_APPLESS_MAIN(tst_IcalEventMapping)
#include "tst_icaleventmapping.moc"
