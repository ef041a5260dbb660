/*
 * Builds VEVENTs from items with libical and turns the finished calendar into bytes. write,
 * writeEvent and updateEvent read the file name into a key and the time text into a clock time,
 * then hand both to newEvent, where an item becomes an event. Adding a component to a parent
 * passes ownership to it, so textOf frees the whole tree with the calendar as its last step.
 * Repeating items take another path: addSeries copies their events and zones without newEvent.
 */
#include "itemcalendarwriter.h"

#include "clocktime.h"
#include "itemcalendarreader.h"
#include "itemfile.h"
#include "itemfilekey.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QUrl>

#include <optional>

#include <libical/ical.h>

#include <algorithm>
#include <map>

namespace {

// A null zone makes libical write neither Z nor TZID. Seconds are dropped: 09:05:30 on 5 January
// 2000 becomes 20000105T090500.
icaltimetype floatingTime(const QDate &date, const QTime &time)
{
    icaltimetype result = icaltime_null_time();
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
    result.hour = time.hour();
    result.minute = time.minute();
    result.second = 0;
    result.is_date = 0;
    result.zone = nullptr;
    return result;
}

// The rule of a recurring kind; ICAL_NO_RECURRENCE for a dated item.
icalrecurrencetype recurrence(const ItemFileKey &key)
{
    icalrecurrencetype rule;
    // Clearing sets the frequency to none and fills the by_ arrays with libical's end marker, so
    // setting slot 0 alone gives a list of one.
    icalrecurrencetype_clear(&rule);
    const QDate day = key.sampleDate();
    switch (key.kind()) {
    // Daily means a file for one date, not an event every day, so the rule keeps no frequency and
    // newEvent writes no RRULE.
    case Daily:
        break;
    case Weekly:
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        // Qt counts Monday 1 to Sunday 7, libical Sunday 1 to Saturday 7: Sunday gives 1 + 7 % 7 =
        // 1, Wednesday 1 + 3 % 7 = 4.
        rule.by_day[0] = short(ICAL_SUNDAY_WEEKDAY + day.dayOfWeek() % 7);
        break;
    case Monthly:
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        rule.by_month_day[0] = short(day.day());
        break;
    case Yearly:
        rule.freq = ICAL_YEARLY_RECURRENCE;
        rule.by_month[0] = short(day.month());
        rule.by_month_day[0] = short(day.day());
        break;
    }
    return rule;
}

// The newlines mark where one field ends and the next begins. Neither the day nor the stamp goes
// in; changing what is hashed here would give items exported before new UIDs.
QByteArray uidOf(const ItemCalendarWriter::Entry &entry, int repeat)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(entry.fileName.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(entry.item.Time.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(entry.item.Message.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(QByteArray::number(repeat));
    return hash.result().toHex() + "@qx-vantle";
}

icaltimetype utcStamp(const QDateTime &stamp)
{
    return icaltime_from_timet_with_zone(time_t(stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// The VEVENT of one item, with a reminder at its start. With keepTexts, texts the event's own
// properties would not give back exactly (a time as 9:05, a message the dialog would write
// otherwise) are kept as they are in X- properties, which the reader prefers while they agree.
icalcomponent *newEvent(const ItemCalendarWriter::Entry &entry, const ItemFileKey &key, const QTime &time,
                        const QByteArray &uid, const QDate &start, const icaltimetype &stamp, bool keepTexts)
{
    const QByteArray message = entry.item.Message.toUtf8();
    icalcomponent *event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(floatingTime(start, time)));
    icalcomponent_add_property(event, icalproperty_new_summary(message.constData()));
    const icalrecurrencetype rule = recurrence(key);
    if (rule.freq != ICAL_NO_RECURRENCE)
        icalcomponent_add_property(event, icalproperty_new_rrule(rule));
    const auto keep = [event](const char *name, const QString &text) {
        // Percent-encoded: parsers trim the blanks around a value.
        icalproperty *property = icalproperty_new_x(QUrl::toPercentEncoding(text).constData());
        icalproperty_set_x_name(property, name);
        icalcomponent_add_property(event, property);
    };
    // The start has no seconds, so 09:05:30, which formats as 09:05, is kept here too, while 09:05
    // needs no copy.
    if (keepTexts && ClockTime::format(time) != entry.item.Time)
        keep(ItemCalendarWriter::ItemTimeProperty, entry.item.Time);
    if (keepTexts && ItemCalendarReader::messageFromSummary(entry.item.Message) != entry.item.Message)
        keep(ItemCalendarWriter::ItemMessageProperty, entry.item.Message);

    // libical writes the duration when the trigger's time is null, and a duration of zero means
    // the moment the event starts.
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalcomponent *alarm = icalcomponent_vanew(ICAL_VALARM_COMPONENT, icalproperty_new_action(ICAL_ACTION_DISPLAY),
                                               icalproperty_new_trigger(trigger),
                                               icalproperty_new_description(message.constData()), nullptr);
    icalcomponent_add_component(event, alarm);
    return event;
}

// Takes the calendar over: the caller must not touch it, or any component in it, afterwards. The
// _r call returns a buffer the caller owns, freed once QByteArray has copied it.
QByteArray textOf(icalcomponent *calendar)
{
    char *text = icalcomponent_as_ical_string_r(calendar);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);
    return result;
}

// Adds the item's events and zones to the calendar, its series marked; a zone of the same TZID
// already there is not added again.
void addSeries(icalcomponent *calendar, const RepeatingItem &item)
{
    icalcomponent *source = item.calendar();
    if (!source)
        return;
    // libical keeps the position of a walk in the component walked. The outer loop walks source
    // and the inner one calendar, so neither loses its place; walking source again in here would
    // upset the outer loop.
    for (icalcomponent *zone = icalcomponent_get_first_component(source, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(source, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char *name = tzid ? icalproperty_get_tzid(tzid) : nullptr;
        bool there = false;
        for (icalcomponent *known = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); known && !there;
             known = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty *knownId = icalcomponent_get_first_property(known, ICAL_TZID_PROPERTY);
            there = name && knownId && qstrcmp(icalproperty_get_tzid(knownId), name) == 0;
        }
        if (!there)
            icalcomponent_add_component(calendar, icalcomponent_new_clone(zone));
    }
    for (icalcomponent *event = icalcomponent_get_first_component(source, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(source, ICAL_VEVENT_COMPONENT)) {
        icalcomponent *copy = icalcomponent_new_clone(event);
        // An event with a RECURRENCE-ID replaces one occurrence of a series; the mark goes on the
        // series itself only.
        if (!icalcomponent_get_first_property(copy, ICAL_RECURRENCEID_PROPERTY)) {
            icalproperty *mark = icalproperty_new_x("1");
            icalproperty_set_x_name(mark, ItemCalendarWriter::RepeatingProperty);
            icalcomponent_add_property(copy, mark);
        }
        icalcomponent_add_component(calendar, copy);
    }
}

icalcomponent *newCalendar()
{
    return icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                               icalproperty_new_prodid("-//QX Vantle//QX Vantle 2.0//EN"), nullptr);
}

} // namespace

QList<ItemCalendarWriter::Entry> ItemCalendarWriter::folderEntries(const QString &dataDirectory)
{
    // The map does the sorting. Recurring kinds sort by their sample dates in 2000, which puts
    // weekdays from Sunday on and days of the month from 1 up. ItemFileKey accepts one exact name
    // for each kind and date, so emplace drops no file.
    std::map<std::pair<int, QDate>, QString> files; // by kind, then date
    const QStringList names = QDir(dataDirectory).entryList({QStringLiteral("*.pdt")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (const auto key = ItemFileKey::fromFileName(name))
            files.emplace(std::pair(int(key->kind()), key->sampleDate()), name);
    }
    QList<Entry> entries;
    for (const auto &[order, name] : files) {
        for (const Item &item : ReadItems(dataDirectory, name))
            entries.append({name, item});
    }
    return entries;
}

QByteArray ItemCalendarWriter::write(const QList<Entry> &entries, const QDate &today, const QDateTime &stamp,
                                     QList<Skipped> *skipped, const QList<RepeatingItem> &repeating)
{
    icalcomponent *calendar = newCalendar();
    const icaltimetype stampTime = utcStamp(stamp);
    QHash<QString, int> repeats;
    for (const Entry &entry : entries) {
        const auto key = ItemFileKey::fromFileName(entry.fileName);
        const auto time = ClockTime::read(entry.item.Time);
        // A dated item keeps its own date even when it has passed, where firstOnOrAfter would give
        // none; the recurring kinds move to their first day from today.
        const QDate start = key ? (key->kind() == Daily ? key->sampleDate() : key->firstOnOrAfter(today)) : QDate();
        QString reason;
        if (!key)
            reason = QCoreApplication::translate("ItemCalendarWriter", "not an item file");
        else if (!time)
            reason = QCoreApplication::translate("ItemCalendarWriter", "the time does not read as a time of day");
        else if (!start.isValid())
            reason = QCoreApplication::translate("ItemCalendarWriter", "no date for it within nine years");
        if (!reason.isEmpty()) {
            if (skipped)
                skipped->append({entry, reason});
            continue;
        }

        // The same fields as uidOf hashes: the first of several identical items gets repeat 0, the
        // next 1, so their UIDs differ.
        const QString identity = entry.fileName + QLatin1Char('\n') + entry.item.Time + QLatin1Char('\n') + entry.item.Message;
        icalcomponent *event = newEvent(entry, *key, *time, uidOf(entry, repeats[identity]++), start, stampTime, false);
        icalcomponent_add_component(calendar, event);
    }
    for (const RepeatingItem &item : repeating)
        addSeries(calendar, item);
    return textOf(calendar);
}

QByteArray ItemCalendarWriter::writeSeries(const RepeatingItem &item)
{
    if (item.isNull())
        return {};
    // Starts bare rather than from newCalendar, whose VERSION and PRODID would stand beside the
    // ones copied from the item.
    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    for (icalproperty *p = icalcomponent_get_first_property(item.calendar(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(item.calendar(), ICAL_ANY_PROPERTY))
        icalcomponent_add_property(calendar, icalproperty_new_clone(p));
    addSeries(calendar, item);
    return textOf(calendar);
}

QByteArray ItemCalendarWriter::updateEvent(const QByteArray &serverEvent, const Entry &entry, const QString &uid,
                                           const QDateTime &stamp)
{
    const auto key = ItemFileKey::fromFileName(entry.fileName);
    const auto time = ClockTime::read(entry.item.Time);
    if (!key || !time)
        return {};
    // The result may be null or, for several calendars in a row, an XROOT component; neither
    // passes the test below, so writeEvent answers for them.
    icalcomponent *calendar = icalparser_parse_string(serverEvent.constData());
    icalcomponent *event = nullptr;
    if (calendar && icalcomponent_isa(calendar) == ICAL_VCALENDAR_COMPONENT) {
        for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c && !event;
             c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                event = c;
        }
    }
    if (!event) {
        if (calendar)
            icalcomponent_free(calendar);
        return writeEvent(entry, uid, stamp);
    }

    // The length of the event, kept where it had an end.
    std::optional<icaldurationtype> length;
    icalproperty *start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty *end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    // Worked out before the old start and end are freed below: 10:00 to 11:30 is 90 minutes, so an
    // item at 14:00 ends at 15:30. An event with a DURATION instead of an end has no length here
    // and keeps its DURATION, which isOurs does not name.
    if (start && end)
        length = icaltime_subtract(icalproperty_get_dtend(end), icalproperty_get_dtstart(start));

    // Only what the item holds is replaced.
    const auto isOurs = [](icalproperty *property) {
        switch (icalproperty_isa(property)) {
        case ICAL_DTSTART_PROPERTY:
        case ICAL_DTEND_PROPERTY:
        case ICAL_SUMMARY_PROPERTY:
        case ICAL_RRULE_PROPERTY:
        case ICAL_DTSTAMP_PROPERTY:
            return true;
        // Kept texts from an earlier write go even when the new item needs none, so that no old
        // time or message stays behind.
        case ICAL_X_PROPERTY: {
            const char *name = icalproperty_get_x_name(property);
            return name && (qstrcmp(name, ItemTimeProperty) == 0 || qstrcmp(name, ItemMessageProperty) == 0);
        }
        default:
            return false;
        }
    };
    // Collected first, since removing a property during the walk would disturb the position
    // libical keeps in the event.
    QList<icalproperty *> replaced;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        if (isOurs(p))
            replaced.append(p);
    }
    for (icalproperty *p : std::as_const(replaced)) {
        // Removing only detaches the property; it then belongs to this function, which has to free
        // it.
        icalcomponent_remove_property(event, p);
        icalproperty_free(p);
    }

    // A scratch event to copy from. isOurs leaves its UID out and the walk over properties passes
    // its alarm by, so the server's own remain; uid counts only where writeEvent makes the
    // calendar.
    icalcomponent *ours = newEvent(entry, *key, *time, uid.toUtf8(), key->sampleDate(), utcStamp(stamp), true);
    for (icalproperty *p = icalcomponent_get_first_property(ours, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(ours, ICAL_ANY_PROPERTY)) {
        if (isOurs(p))
            icalcomponent_add_property(event, icalproperty_new_clone(p));
    }
    if (length) {
        const icaltimetype newStart = icalproperty_get_dtstart(icalcomponent_get_first_property(ours, ICAL_DTSTART_PROPERTY));
        icalcomponent_add_property(event, icalproperty_new_dtend(icaltime_add(newStart, *length)));
    }
    // It never joined the calendar, so textOf would not free it.
    icalcomponent_free(ours);
    return textOf(calendar);
}

QByteArray ItemCalendarWriter::writeEvent(const Entry &entry, const QString &uid, const QDateTime &stamp)
{
    const auto key = ItemFileKey::fromFileName(entry.fileName);
    const auto time = ClockTime::read(entry.item.Time);
    if (!key || !time)
        return {};
    icalcomponent *calendar = newCalendar();
    icalcomponent_add_component(calendar, newEvent(entry, *key, *time, uid.toUtf8(), key->sampleDate(), utcStamp(stamp), true));
    return textOf(calendar);
}
