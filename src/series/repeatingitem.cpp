/*
 * Builds, reads and edits a series held as a libical component tree. create makes the tree from
 * fields and fromICalendar from text; both hand back an item only after their checks, or a reason.
 * The getters find the series' event through master() and read its properties anew at each call.
 * skip and move call detach before they change anything, so that other copies keep the old tree,
 * and then look the event up again in the tree they now hold.
 */
#include "repeatingitem.h"

#include "rulelimits.h"
#include "serieszone.h"

#include <libical/ical.h>

namespace {

// The last copy to go frees the whole tree, child components included.
std::shared_ptr<icalcomponent> owned(icalcomponent *component)
{
    return std::shared_ptr<icalcomponent>(component, icalcomponent_free);
}

// The plain text of the event's UID or SUMMARY (libical undoes the escapes).
QString textOf(icalcomponent *component, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return {};
    const char *value = kind == ICAL_SUMMARY_PROPERTY ? icalproperty_get_summary(property) : icalproperty_get_uid(property);
    return QString::fromUtf8(value ? value : "");
}

QString tzidOf(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? QString::fromUtf8(icalparameter_get_tzid(parameter)) : QString();
}

// The zone stays null here; timeProperty settles whether the time is floating, UTC or in a named
// zone.
icaltimetype wallTime(const QDate &date, const QTime &time)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return t;
}

// A date-time property in the item's own form: floating, UTC (Z) or with the zone's name as TZID.
icalproperty *timeProperty(icalproperty_kind kind, icaltimetype value, const QString &zone)
{
    // A floating time and one with a TZID both have a null zone in the value; only the parameter
    // added below tells them apart. UTC goes into the value itself, which libical then writes with
    // a Z.
    value.zone = zone == SeriesZone::Utc ? icaltimezone_get_utc_timezone() : nullptr;
    icalproperty *property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_datetime(value));
    if (!zone.isEmpty() && zone != SeriesZone::Utc)
        icalproperty_add_parameter(property, icalparameter_new_tzid(zone.toUtf8().constData()));
    return property;
}

// Splits the offset into the parts of an iCalendar duration: 1 day and 5400 seconds give days 1,
// hours 5400 / 3600 = 1 and minutes 1800 / 60 = 30, written as -P1DT1H30M. The parts hold no sign,
// so the offset must not be negative, which create checks beforehand.
icalcomponent *newAlarm(const QString &message, const ReminderOffset &offset)
{
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(message.toUtf8().constData()));
    icaldurationtype before = icaldurationtype_null_duration();
    before.is_neg = !offset.isAtStart();
    before.days = uint(offset.days);
    before.hours = uint(offset.seconds / 3600);
    before.minutes = uint(offset.seconds % 3600 / 60);
    before.seconds = uint(offset.seconds % 60);
    icaltriggertype trigger;
    // A null time makes this a trigger relative to the start; remindersOf passes over those with a
    // time set.
    trigger.time = icaltime_null_time();
    trigger.duration = before;
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    return alarm;
}

// The first occurrence of the rule from the wanted start on, in the start's own zone.
std::optional<icaltimetype> firstOccurrence(const QString &ruleText, icaltimetype start)
{
    const icalrecurrencetype rule = icalrecurrencetype_from_string(ruleText.toUtf8().constData());
    if (rule.freq == ICAL_NO_RECURRENCE)
        return std::nullopt;
    // A rule that never falls would be searched to libical's last year; a cycle of the
    // calendar (400 years) shows every day a rule can fall on.
    icalrecurrencetype searched = rule;
    // A rule with its own UNTIL or COUNT is searched as it is; an open one that starts in 2024
    // gets an UNTIL in 2424. The bound is put on a copy for this search and never reaches the
    // item's RRULE.
    if (icaltime_is_null_time(searched.until) && searched.count == 0) {
        searched.until = start;
        searched.until.year += 400;
    }
    icalrecur_iterator *iterator = icalrecur_iterator_new(searched, start);
    if (!iterator)
        return std::nullopt;
    const icaltimetype first = icalrecur_iterator_next(iterator);
    icalrecur_iterator_free(iterator);
    if (icaltime_is_null_time(first))
        return std::nullopt;
    return first;
}

// libical keeps a line it could not parse as an X-LIC-ERROR property in the component where it
// stood. The first loop returns on its first pass, so a component's own error comes before those
// of its children, which are searched in depth.
QString firstError(icalcomponent *component)
{
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        return QString::fromUtf8(icalproperty_get_xlicerror(property));
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const QString error = firstError(child);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace

// Takes the tree over: the caller must not free it or give it to a second item.
RepeatingItem::RepeatingItem(icalcomponent *calendar)
    : m_calendar(owned(calendar))
{
}

// A sole owner changes its tree in place; a shared one is cloned first. After a clone, component
// pointers taken earlier still point into the tree of the other copies, so callers must fetch them
// again.
void RepeatingItem::detach()
{
    if (m_calendar && m_calendar.use_count() > 1)
        m_calendar = owned(icalcomponent_new_clone(m_calendar.get()));
}

// All the checks come before the first component is made, so a refusal has nothing to free. A null
// error pointer is allowed.
std::optional<RepeatingItem> RepeatingItem::create(const Fields &fields, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (fields.uid.isEmpty())
        return fail(QStringLiteral("an item needs a UID"));
    if (!fields.firstDate.isValid() || !fields.time.isValid())
        return fail(QStringLiteral("an item needs a date and a time of day"));
    // No zone is a fault only when a name was given; an empty name makes a floating item.
    icaltimezone *zone = SeriesZone::find(fields.zone);
    if (!fields.zone.isEmpty() && !zone)
        return fail(QStringLiteral("'%1' is no time zone this system knows (give Area/City, such as Europe/Berlin, or UTC)")
                        .arg(fields.zone));
    if (const auto problem = fields.rule.problem())
        return fail(*problem);
    // Either part below zero is refused on its own, so 1 day and -60 seconds fails although the
    // sum lies before the start.
    for (const ReminderOffset &offset : fields.reminders) {
        if (offset.days < 0 || offset.seconds < 0)
            return fail(QStringLiteral("a reminder comes before the start, not after it"));
    }
    // The name is taken from the zone that was found, not from the text given. The rule, the
    // DTSTART and the TZID of the zone's definition all use this one spelling.
    const QString zoneName = zone ? SeriesZone::name(zone) : QString();

    icaltimetype start = wallTime(fields.firstDate, fields.time);
    const QString ruleText = fields.rule.toICalendar(zoneName);
    if (!ruleText.isEmpty()) {
        if (const auto problem = ruleRangeProblem(icalrecurrencetype_from_string(ruleText.toUtf8().constData())))
            return fail(QStringLiteral("the rule falls on no day: %1").arg(*problem));
        // The series starts at its first occurrence, so that every calendar counts it alike.
        icaltimetype zoned = start;
        // The zone is set for the search only; in the file it is timeProperty that writes it.
        zoned.zone = zone;
        const auto first = firstOccurrence(ruleText, zoned);
        if (!first)
            return fail(QStringLiteral("the rule gives no day from %1 on").arg(fields.firstDate.toString(Qt::ISODate)));
        // With a rule for Mondays and a first date of Wednesday 2024-05-01, the start becomes
        // Monday 2024-05-06, which firstDate() then gives.
        start = *first;
        start.zone = nullptr;
    }

    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//QX Vantle//QX Vantle 2.0//EN"));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    // UTC needs no definition, as the Z on the times says it, and a floating item has no zone to
    // define.
    if (zone && zoneName != SeriesZone::Utc) {
        // The zone's rules go along, named as the events name it, for readers without zoneinfo.
        icalcomponent *definition = icalcomponent_new_clone(icaltimezone_get_component(zone));
        // The clone is renamed, since the original belongs to libical's zone. Its TZID has to
        // equal the one on DTSTART, or the events would name a zone the calendar does not define.
        icalproperty *tzid = icalcomponent_get_first_property(definition, ICAL_TZID_PROPERTY);
        if (tzid)
            icalproperty_set_tzid(tzid, zoneName.toUtf8().constData());
        icalcomponent_add_component(calendar, definition);
    }
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(fields.uid.toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(event, timeProperty(ICAL_DTSTART_PROPERTY, start, zoneName));
    if (!ruleText.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(ruleText.toUtf8().constData())));
    icalcomponent_add_property(event, icalproperty_new_summary(fields.message.toUtf8().constData()));
    // An item without reminders still gets one alarm, at the start.
    const QList<ReminderOffset> reminders = fields.reminders.isEmpty() ? QList<ReminderOffset>{ReminderOffset{}} : fields.reminders;
    for (const ReminderOffset &offset : reminders)
        icalcomponent_add_component(event, newAlarm(fields.message, offset));
    icalcomponent_add_component(calendar, event);
    return RepeatingItem(calendar);
}

// Looks at the calendar as a whole, then at each event, then at the number of series events, and
// last writes the tree out and reads it back. The getters rely on what is checked here and do not
// check it again.
std::optional<RepeatingItem> RepeatingItem::fromICalendar(const QByteArray &text, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The parser takes a C string and would stop at a zero byte, silently dropping what follows
    // it.
    if (text.contains('\0'))
        return fail(QStringLiteral("not a text file"));
    icalcomponent *parsed = icalparser_parse_string(text.constData());
    if (!parsed)
        return fail(QStringLiteral("no calendar in it"));
    // The item owns the tree from here on, so each return below frees it.
    RepeatingItem item(parsed);
    // Several calendars in one text come back from libical wrapped in an XROOT component.
    if (icalcomponent_isa(parsed) != ICAL_VCALENDAR_COMPONENT)
        return fail(icalcomponent_isa(parsed) == ICAL_XROOT_COMPONENT ? QStringLiteral("more than one calendar in it")
                                                                       : QStringLiteral("no calendar in it"));
    // A damaged line does not make the parse fail, so a tree alone does not prove the text was
    // read whole.
    const QString damage = firstError(parsed);
    if (!damage.isEmpty())
        return fail(QStringLiteral("a damaged line: %1").arg(damage));
    QString uid;
    int masters = 0;
    int events = 0;
    for (icalcomponent *event = icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(parsed, ICAL_VEVENT_COMPONENT)) {
        const QString eventUid = textOf(event, ICAL_UID_PROPERTY);
        if (eventUid.isEmpty())
            return fail(QStringLiteral("an event without a UID"));
        // The first event only sets the UID; from the second on each is compared with the one
        // before it.
        if (events++ > 0 && eventUid != uid)
            return fail(QStringLiteral("events of several UIDs"));
        uid = eventUid;
        icalproperty *start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!start)
            return fail(QStringLiteral("an event without a start"));
        const icaltimetype value = icalproperty_get_dtstart(start);
        // A start with a date only has no time of day for time() to give.
        if (icaltime_is_null_time(value) || value.is_date)
            return fail(QStringLiteral("an all-day event: an item needs a time of day"));
        const QString tzid = tzidOf(start);
        // Floating and UTC starts carry no TZID and need no lookup.
        if (!tzid.isEmpty() && !SeriesZone::resolve(parsed, tzid))
            return fail(QStringLiteral("an unknown time zone: %1").arg(tzid));
        // An event without a RECURRENCE-ID is the series itself. Exactly one is asked for below,
        // so that master() has one answer; a calendar with nothing but moved occurrences counts 0
        // and is refused.
        if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            ++masters;
        // Goes through every rule of every event, moved occurrences included, though ruleText()
        // shows only the first RRULE of the series.
        for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY}) {
            for (icalproperty *rule = icalcomponent_get_first_property(event, kind); rule;
                 rule = icalcomponent_get_next_property(event, kind)) {
                const icalrecurrencetype value = kind == ICAL_RRULE_PROPERTY ? icalproperty_get_rrule(rule) : icalproperty_get_exrule(rule);
                if (const auto problem = ruleRangeProblem(value))
                    return fail(QStringLiteral("%1 falls on no day: %2")
                                    .arg(QLatin1String(kind == ICAL_RRULE_PROPERTY ? "the rule" : "the exception rule"), *problem));
            }
        }
    }
    if (events == 0)
        return fail(QStringLiteral("no event in it"));
    if (masters != 1)
        return fail(QStringLiteral("%1 events without a RECURRENCE-ID, where one is the series").arg(masters));
    // libical takes some values it then writes in a form it refuses (a DTSTAMP that is a date
    // only); such an item, once saved, would not read again.
    char *written = icalcomponent_as_ical_string_r(parsed);
    // This second tree serves the check alone; the item keeps the first one.
    icalcomponent *again = icalparser_parse_string(written);
    icalmemory_free_buffer(written);
    const QString rewritten = again ? firstError(again) : QStringLiteral("nothing");
    if (again)
        icalcomponent_free(again);
    if (!rewritten.isEmpty())
        return fail(QStringLiteral("a line that libical would not read back once written: %1").arg(rewritten));
    return item;
}

// A null item gives empty bytes.
QByteArray RepeatingItem::toICalendar() const
{
    if (!m_calendar)
        return {};
    // The _r call leaves the buffer to the caller, so the text is copied before the buffer is
    // freed.
    char *text = icalcomponent_as_ical_string_r(m_calendar.get());
    const QByteArray result(text);
    icalmemory_free_buffer(text);
    return result;
}

// The pointer belongs to the item's tree and must not be freed. The walk uses the cursor libical
// keeps in the calendar component, so calling this, or a getter built on it, inside a loop over
// the same calendar's events would upset that loop.
icalcomponent *RepeatingItem::master() const
{
    if (!m_calendar)
        return nullptr;
    for (icalcomponent *event = icalcomponent_get_first_component(m_calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(m_calendar.get(), ICAL_VEVENT_COMPONENT)) {
        if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            return event;
    }
    return nullptr;
}

QString RepeatingItem::uid() const
{
    icalcomponent *event = master();
    return event ? textOf(event, ICAL_UID_PROPERTY) : QString();
}

QString RepeatingItem::message() const
{
    icalcomponent *event = master();
    return event ? textOf(event, ICAL_SUMMARY_PROPERTY) : QString();
}

// Tells apart the three forms timeProperty writes: a TZID gives the zone's name, a UTC value gives
// "UTC", and neither means floating, which gives an empty string.
QString RepeatingItem::zone() const
{
    icalcomponent *event = master();
    if (!event)
        return {};
    icalproperty *start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    const QString tzid = tzidOf(start);
    if (!tzid.isEmpty())
        return SeriesZone::name(SeriesZone::resolve(m_calendar.get(), tzid));
    return icaltime_is_utc(icalproperty_get_dtstart(start)) ? SeriesZone::Utc : QString();
}

QDate RepeatingItem::firstDate() const
{
    icalcomponent *event = master();
    if (!event)
        return {};
    // DTSTART is used without a null check because create writes one and fromICalendar refuses an
    // event that lacks it. The date is read as it stands in the item's zone, with no conversion to
    // local time.
    const icaltimetype start = icalproperty_get_dtstart(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY));
    return QDate(start.year, start.month, start.day);
}

QTime RepeatingItem::time() const
{
    icalcomponent *event = master();
    if (!event)
        return {};
    const icaltimetype start = icalproperty_get_dtstart(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY));
    return QTime(start.hour, start.minute, start.second);
}

QString RepeatingItem::ruleText() const
{
    icalcomponent *event = master();
    icalproperty *rule = event ? icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) : nullptr;
    // libical's string lies in a temporary buffer of its own, so it is copied here and not kept.
    return rule ? QString::fromUtf8(icalproperty_get_value_as_string(rule)) : QString();
}

QList<ReminderOffset> RepeatingItem::reminders() const
{
    icalcomponent *event = master();
    return event ? remindersOf(event) : QList<ReminderOffset>();
}

// Turns triggers back into offsets, with the sign reversed: iCalendar counts time before the start
// as negative, ReminderOffset as positive. So -P1DT1H30M gives 1 day and 5400 seconds, -P2W gives
// 14 days, and PT10M, ten minutes after the start, gives -600 seconds. Negative offsets come only
// from calendars read in, as create refuses them.
QList<ReminderOffset> RepeatingItem::remindersOf(icalcomponent *event)
{
    QList<ReminderOffset> result;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // A trigger at a fixed moment belongs to no one occurrence of a series.
        if (!icaltime_is_null_time(value.time))
            continue;
        const icaldurationtype span = value.duration;
        const int sign = span.is_neg ? 1 : -1;
        result.append(ReminderOffset{sign * int(span.weeks * 7 + span.days),
                                     sign * int(span.hours * 3600 + span.minutes * 60 + span.seconds)});
    }
    return result;
}

// Does nothing on a null item. In a Europe/Berlin series the id 20240506T090000 adds
// EXDATE;TZID=Europe/Berlin:20240506T090000.
void RepeatingItem::skip(const QString &recurrenceId)
{
    icalcomponent *event = master();
    if (!event)
        return;
    detach();
    // detach may have put a clone in place, and the pointer from before would then change the tree
    // of the other copies.
    event = master();
    // Read before the loop, since zone() goes through master() and would move the cursor the loop
    // depends on.
    const QString zoneName = zone();
    const icaltimetype when = icaltime_from_string(recurrenceId.toUtf8().constData());
    // A moved occurrence that is skipped goes altogether.
    for (icalcomponent *other = icalcomponent_get_first_component(m_calendar.get(), ICAL_VEVENT_COMPONENT); other;) {
        // The next event is fetched first because this one may be freed below.
        icalcomponent *next = icalcomponent_get_next_component(m_calendar.get(), ICAL_VEVENT_COMPONENT);
        icalproperty *id = icalcomponent_get_first_property(other, ICAL_RECURRENCEID_PROPERTY);
        // The series' event has no RECURRENCE-ID and so is never removed here; the pointer to it
        // stays good for the EXDATE.
        if (id && icaltime_compare(icalproperty_get_recurrenceid(id), when) == 0) {
            // Removing only unlinks the event from the calendar; freeing it is a separate step.
            icalcomponent_remove_component(m_calendar.get(), other);
            icalcomponent_free(other);
        }
        other = next;
    }
    icalcomponent_add_property(event, timeProperty(ICAL_EXDATE_PROPERTY, when, zoneName));
}

// An occurrence moved for the second time is still named by the start the rule gave it, not by its
// present one: its override is found by that id and only gets another DTSTART.
bool RepeatingItem::move(const QString &recurrenceId, const QDate &date, const QTime &time, QString *error)
{
    icalcomponent *event = master();
    const icaltimetype when = icaltime_from_string(recurrenceId.toUtf8().constData());
    // Refused before detach, so a failed move changes nothing and makes no clone.
    if (!event || icaltime_is_null_time(when) || !date.isValid() || !time.isValid()) {
        if (error)
            *error = QStringLiteral("no such occurrence or no such date and time");
        return false;
    }
    // The event fetched above may belong to the other copies after this, so it is not used again;
    // the override is cloned from a fresh master().
    detach();
    const QString zoneName = zone();
    for (icalcomponent *other = icalcomponent_get_first_component(m_calendar.get(), ICAL_VEVENT_COMPONENT); other;
         other = icalcomponent_get_next_component(m_calendar.get(), ICAL_VEVENT_COMPONENT)) {
        icalproperty *id = icalcomponent_get_first_property(other, ICAL_RECURRENCEID_PROPERTY);
        if (id && icaltime_compare(icalproperty_get_recurrenceid(id), when) == 0) {
            // Each override has a DTSTART: fromICalendar asks for it, and the code below writes
            // it.
            icalproperty *start = icalcomponent_get_first_property(other, ICAL_DTSTART_PROPERTY);
            icalcomponent_remove_property(other, start);
            icalproperty_free(start);
            icalcomponent_add_property(other, timeProperty(ICAL_DTSTART_PROPERTY, wallTime(date, time), zoneName));
            return true;
        }
    }
    // The clone brings along the UID, message and alarms of the series.
    icalcomponent *moved = icalcomponent_new_clone(master());
    // With these left in, the override would repeat like the series. DTSTART goes too, or the
    // event would have two.
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                   ICAL_DTSTART_PROPERTY}) {
        // Starts again from the first property after each removal, since a property such as EXDATE
        // can be there many times.
        while (icalproperty *property = icalcomponent_get_first_property(moved, kind)) {
            icalcomponent_remove_property(moved, property);
            icalproperty_free(property);
        }
    }
    // Moving 2024-05-06 09:00 to 2024-05-07 10:00 gives RECURRENCE-ID 20240506T090000 and DTSTART
    // 20240507T100000; the first ties the event to the occurrence it replaces.
    icalcomponent_add_property(moved, timeProperty(ICAL_RECURRENCEID_PROPERTY, when, zoneName));
    icalcomponent_add_property(moved, timeProperty(ICAL_DTSTART_PROPERTY, wallTime(date, time), zoneName));
    icalcomponent_add_component(m_calendar.get(), moved);
    return true;
}
