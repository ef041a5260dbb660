#include "itemcalendarreader.h"

#include "clocktime.h"
#include "itemcalendarwriter.h"
#include "itemfieldrules.h"
#include "itemfileformat.h"
#include "itemfilekey.h"
#include "itemfilename.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <libical/ical.h>

#include <cstring>
#include <set>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ItemCalendarReader", text);
}

struct Source
{
    const char *position;
    const char *end;
};

// libical's line source: the next line of the text, line end included, at most size - 1 bytes;
// libical asks again for the rest of a longer line.
char *nextLine(char *out, size_t size, void *data)
{
    auto *source = static_cast<Source *>(data);
    if (source->position >= source->end || size < 2)
        return nullptr;
    const size_t left = size_t(source->end - source->position);
    size_t length = std::min(left, size - 1);
    if (const void *newline = std::memchr(source->position, '\n', length))
        length = size_t(static_cast<const char *>(newline) - source->position) + 1;
    std::memcpy(out, source->position, length);
    out[length] = '\0';
    source->position += length;
    return out;
}

// The values of a BY part up to its end mark.
template<size_t N>
QList<short> values(const short (&part)[N])
{
    QList<short> result;
    for (size_t i = 0; i < N && part[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        result.append(part[i]);
    return result;
}

template<size_t N>
bool has(const short (&part)[N])
{
    return part[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

QString ruleText(const icalrecurrencetype &rule)
{
    char *text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype *>(&rule));
    const QString result = QString::fromUtf8(text ? text : "");
    icalmemory_free_buffer(text);
    return result;
}

bool hasProperty(icalcomponent *component, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(component, kind) != nullptr;
}

// Reads one event or to-do into result.
class ComponentReader
{
public:
    ComponentReader(icalcomponent *component, const QDate &today, ItemCalendarReader::Result &result)
        : m_component(component), m_today(today), m_result(result)
    {
        const char *summary = icalcomponent_get_summary(component);
        m_summary = QString::fromUtf8(summary ? summary : "");
        const char *uid = icalcomponent_get_uid(component);
        m_uid = QString::fromUtf8(uid ? uid : "");
    }

    void read(bool calendarCancelled);
    // Whether the reason it was skipped for is one a repeating item holds.
    bool holdable() const { return m_holdable; }

private:
    // holdable: a repeating item can hold what the item files cannot.
    void skip(const QString &reason, bool holdable = false)
    {
        m_result.skipped.append({m_summary, reason, m_uid});
        m_holdable = holdable;
    }
    void add(ItemKind kind, const QDate &date)
    {
        m_pending.append({ItemFileName(kind, date), Item{m_time, m_message}, m_uid});
    }
    bool leftOut(bool calendarCancelled);
    QString alarmElsewhere(const icaltimetype &start) const;
    void keepWrittenTexts();
    void readRecurrence(const icalrecurrencetype &rule);
    QString checkOccurrences(const icalrecurrencetype &rule, const icaltimetype &start, const QDateTime &local) const;

    icalcomponent *m_component;
    QDate m_today;
    ItemCalendarReader::Result &m_result;
    QList<ItemCalendarReader::Entry> m_pending;
    QString m_summary;
    QString m_uid;
    QString m_message;
    QString m_time;
    QDate m_startDate; // the start's date in its own time zone
    int m_shift = 0;   // days from that date to the local date of the start
    bool m_holdable = false;
};

// A component that reminds of nothing: called off, or a to-do that is done.
bool ComponentReader::leftOut(bool calendarCancelled)
{
    // One occurrence called off is a change to its series, which the items cannot hold.
    if (hasProperty(m_component, ICAL_RECURRENCEID_PROPERTY))
        return false;
    const icalproperty_status status = icalcomponent_get_status(m_component);
    if (calendarCancelled || status == ICAL_STATUS_CANCELLED) {
        m_result.cancelled.append({m_summary, tr("cancelled"), m_uid});
        return true;
    }
    if (icalcomponent_isa(m_component) == ICAL_VTODO_COMPONENT
        && (status == ICAL_STATUS_COMPLETED || hasProperty(m_component, ICAL_COMPLETED_PROPERTY))) {
        m_result.completed.append({m_summary, tr("a to-do that is done"), m_uid});
        return true;
    }
    return false;
}

// The trigger of an alarm that does not go off at the start, as written; empty when every alarm
// goes off at the start, as the item reminds.
QString ComponentReader::alarmElsewhere(const icaltimetype &start) const
{
    for (icalcomponent *alarm = icalcomponent_get_first_component(m_component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(m_component, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue; // an alarm that never goes off
        const icaltriggertype when = icalproperty_get_trigger(trigger);
        bool atStart = false;
        if (!icaltime_is_null_time(when.time)) {
            atStart = icaltime_as_timet_with_zone(when.time, icaltimezone_get_utc_timezone())
                      == icaltime_as_timet_with_zone(start, static_cast<const icaltimezone *>(start.zone));
        } else {
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            atStart = icaldurationtype_as_int(when.duration) == 0
                      && (!related || icalparameter_get_related(related) != ICAL_RELATED_END);
        }
        if (!atStart) {
            const char *text = icalproperty_get_value_as_string(trigger);
            return QString::fromUtf8(text ? text : "?");
        }
    }
    return {};
}

void ComponentReader::read(bool calendarCancelled)
{
    if (leftOut(calendarCancelled))
        return;
    if (icalproperty *error = icalcomponent_get_first_property(m_component, ICAL_XLICERROR_PROPERTY)) {
        skip(tr("a property does not read: %1").arg(QString::fromUtf8(icalproperty_get_xlicerror(error))));
        return;
    }
    m_message = ItemCalendarReader::messageFromSummary(m_summary);
    if (m_message.isEmpty()) {
        skip(tr("no summary to make the message of"));
        return;
    }

    icalproperty *startProperty = icalcomponent_get_first_property(m_component, ICAL_DTSTART_PROPERTY);
    if (!startProperty && icalcomponent_isa(m_component) == ICAL_VTODO_COMPONENT)
        startProperty = icalcomponent_get_first_property(m_component, ICAL_DUE_PROPERTY);
    if (!startProperty) {
        skip(tr("no start time"));
        return;
    }
    const icaltimetype start = icalproperty_get_datetime_with_component(startProperty, m_component);
    const QDate startDate(start.year, start.month, start.day);
    if (icaltime_is_null_time(start) || !startDate.isValid()) {
        skip(tr("no start time"));
        return;
    }
    if (start.is_date) {
        skip(tr("an all-day event: the items need a time of day"));
        return;
    }
    const QTime startTime(start.hour, start.minute);
    if (!startTime.isValid()) {
        skip(tr("no start time"));
        return;
    }
    QDateTime local(startDate, startTime);
    if (start.zone) {
        local = QDateTime::fromSecsSinceEpoch(
            qint64(icaltime_as_timet_with_zone(start, static_cast<const icaltimezone *>(start.zone))));
    } else if (icalparameter *zone = icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER)) {
        skip(tr("an unknown time zone: %1").arg(QString::fromUtf8(icalparameter_get_tzid(zone))));
        return;
    }
    // libical reads years down to -999, and a start late in 9999 may fall in 10000 here: days the
    // calendar never shows, nor does a file name hold them.
    if (local.date().year() < FirstItemYear || local.date().year() > LastItemYear) {
        skip(tr("a date outside the years %1 to %2").arg(FirstItemYear).arg(LastItemYear));
        return;
    }
    m_time = ClockTime::format(local.time());
    keepWrittenTexts();
    m_startDate = startDate;
    m_shift = int(startDate.daysTo(local.date()));

    if (ItemFileFormat::encodeRecord(m_time, m_message).size() - 2 > ItemFileFormat::MaxLineBytes) {
        skip(tr("a summary too long for an item"));
        return;
    }
    if (const QString trigger = alarmElsewhere(start); !trigger.isEmpty()) {
        skip(tr("has an alarm of its own at another time than its start (TRIGGER %1); an item reminds at its time")
                 .arg(trigger), true);
        return;
    }
    if (hasProperty(m_component, ICAL_RECURRENCEID_PROPERTY)) {
        skip(tr("changes one occurrence of a recurring event (RECURRENCE-ID)"), true);
        return;
    }
    if (hasProperty(m_component, ICAL_EXDATE_PROPERTY)) {
        skip(tr("has exceptions (EXDATE)"), true);
        return;
    }
    if (hasProperty(m_component, ICAL_RDATE_PROPERTY)) {
        skip(tr("has extra dates (RDATE)"), true);
        return;
    }
    if (hasProperty(m_component, ICAL_EXRULE_PROPERTY)) {
        skip(tr("has days left out by a rule (EXRULE)"), true);
        return;
    }
    icalproperty *ruleProperty = icalcomponent_get_first_property(m_component, ICAL_RRULE_PROPERTY);
    if (!ruleProperty) {
        add(Daily, local.date());
        m_result.entries.append(m_pending);
        return;
    }
    if (icalcomponent_get_next_property(m_component, ICAL_RRULE_PROPERTY)) {
        skip(tr("has several recurrence rules"), true);
        return;
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    readRecurrence(rule);
    if (m_pending.isEmpty())
        return; // skipped, with its reason
    if (const QString reason = checkOccurrences(rule, start, local); !reason.isEmpty()) {
        skip(reason, true);
        return;
    }
    m_result.entries.append(m_pending);
}

// Why the items do not give the event's occurrences exactly, from today on; empty when they do.
// A zone whose clocks change on other dates than this machine's (or do not change, as UTC) moves
// the local time of some occurrences, and a series that starts later has none before its start.
// Three years cover every season, and a change of the rules already known.
QString ComponentReader::checkOccurrences(const icalrecurrencetype &rule, const icaltimetype &start,
                                          const QDateTime &local) const
{
    const QDate first = m_today;
    const QDate last = m_today.addYears(3);
    const auto *zone = static_cast<const icaltimezone *>(start.zone);
    // Seconds from the event's clock to this machine's, at one moment.
    const auto clockGap = [zone](const icaltimetype &time, qint64 epoch) {
        const QDateTime wall(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second), Qt::UTC);
        return QDateTime::fromSecsSinceEpoch(epoch).offsetFromUtc() - (wall.toSecsSinceEpoch() - epoch);
    };
    const qint64 startEpoch = zone ? qint64(icaltime_as_timet_with_zone(start, zone)) : 0;
    const qint64 gap = zone ? clockGap(start, startEpoch) : 0;

    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, start);
    if (!iterator)
        return tr("a recurrence the items cannot hold (%1)").arg(ruleText(rule));
    // From two days before today: the event's clock may be a day behind this machine's.
    const QDateTime from(first.addDays(-2), QTime(0, 0));
    icaltimetype jump = zone ? icaltime_from_timet_with_zone(from.toSecsSinceEpoch(), 0, zone) : start;
    if (!zone) {
        jump.year = from.date().year();
        jump.month = from.date().month();
        jump.day = from.date().day();
    }
    if (icaltime_compare(jump, start) > 0)
        icalrecur_iterator_set_start(iterator, jump);

    QList<QDate> eventDays;
    QString moved;
    // A daily rule has 1,100 occurrences in three years; the bound only guards against a loop.
    for (int n = 0; n < 5000; ++n) {
        const icaltimetype time = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(time))
            break;
        QDate day(time.year, time.month, time.day);
        if (zone) {
            const qint64 epoch = qint64(icaltime_as_timet_with_zone(time, zone));
            day = QDateTime::fromSecsSinceEpoch(epoch).date();
            if (day < last && day >= first && clockGap(time, epoch) != gap) {
                moved = ClockTime::format(QDateTime::fromSecsSinceEpoch(epoch).time());
                break;
            }
        }
        if (!day.isValid() || day >= last)
            break;
        if (day >= first)
            eventDays.append(day);
    }
    icalrecur_iterator_free(iterator);
    if (!moved.isEmpty()) {
        // The system's zones have a TZID with a prefix of libical's; their location is the name.
        const char *location = icaltimezone_get_location(const_cast<icaltimezone *>(zone));
        const char *zoneName = location ? location : icaltimezone_get_tzid(const_cast<icaltimezone *>(zone));
        return tr("its time zone (%1) changes its clocks on other dates than this computer: here it is at %2 on "
                  "some days and %3 on others, while an item keeps one time")
            .arg(QString::fromUtf8(zoneName ? zoneName : "UTC"), ClockTime::format(local.time()), moved);
    }

    QList<QDate> itemDays;
    for (QDate day = first; day < last; day = day.addDays(1)) {
        for (const ItemCalendarReader::Entry &entry : m_pending) {
            const std::optional<ItemFileKey> key = ItemFileKey::fromFileName(entry.fileName);
            if (key && key->appliesTo(day)) {
                itemDays.append(day);
                break;
            }
        }
    }
    if (itemDays == eventDays)
        return {};
    if (!itemDays.isEmpty() && (eventDays.isEmpty() || itemDays.first() < eventDays.first())) {
        return tr("starts later, on %1, while an item would remind from %2 on")
            .arg(local.date().toString(Qt::ISODate), itemDays.first().toString(Qt::ISODate));
    }
    return tr("falls on other days than an item would");
}

// The texts of the item as its writer kept them, while they still say what the event says: a
// client that changed the summary or the start leaves them behind, and then they are ignored.
void ComponentReader::keepWrittenTexts()
{
    for (icalproperty *property = icalcomponent_get_first_property(m_component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(m_component, ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(property);
        const char *value = icalproperty_get_x(property);
        if (!name || !value)
            continue;
        const QString text = QUrl::fromPercentEncoding(value);
        if (qstrcmp(name, ItemCalendarWriter::ItemTimeProperty) == 0) {
            if (ClockTime::normalise(text) == m_time)
                m_time = text;
        } else if (qstrcmp(name, ItemCalendarWriter::ItemMessageProperty) == 0) {
            if (ItemCalendarReader::messageFromSummary(text) == m_message)
                m_message = text;
        }
    }
}

void ComponentReader::readRecurrence(const icalrecurrencetype &rule)
{
    const QString text = ruleText(rule);
    if (rule.interval != 1) {
        skip(tr("repeats with an interval other than 1 (%1)").arg(text), true);
        return;
    }
    if (rule.count != 0) {
        skip(tr("ends after a number of occurrences (%1)").arg(text), true);
        return;
    }
    if (!icaltime_is_null_time(rule.until)) {
        skip(tr("ends on a date (%1)").arg(text), true);
        return;
    }
    QList<short> weekdays = values(rule.by_day);
    for (const short day : weekdays) {
        if (icalrecurrencetype_day_position(day) != 0) {
            skip(tr("falls on the n-th weekday of a month or year (%1)").arg(text), true);
            return;
        }
    }
    if (rule.freq < ICAL_DAILY_RECURRENCE || rule.freq > ICAL_YEARLY_RECURRENCE) {
        // Secondly to hourly, or no frequency at all.
        skip(tr("a recurrence the items cannot hold (%1)").arg(text), true);
        return;
    }
    const bool daysOfMonth = has(rule.by_month_day);
    const bool months = has(rule.by_month);
    const bool weekly = rule.freq == ICAL_WEEKLY_RECURRENCE || rule.freq == ICAL_DAILY_RECURRENCE;
    const bool other = has(rule.by_second) || has(rule.by_minute) || has(rule.by_hour) || has(rule.by_year_day)
                       || has(rule.by_week_no) || has(rule.by_set_pos) || (rule.rscale && *rule.rscale)
                       || (weekly && (daysOfMonth || months)) || (!weekly && !weekdays.isEmpty())
                       || (rule.freq == ICAL_MONTHLY_RECURRENCE && months);
    if (other) {
        skip(tr("a recurrence the items cannot hold (%1)").arg(text), true);
        return;
    }

    if (weekly) {
        if (weekdays.isEmpty()) {
            if (rule.freq == ICAL_DAILY_RECURRENCE)
                weekdays = {ICAL_SUNDAY_WEEKDAY, ICAL_MONDAY_WEEKDAY, ICAL_TUESDAY_WEEKDAY, ICAL_WEDNESDAY_WEEKDAY,
                            ICAL_THURSDAY_WEEKDAY, ICAL_FRIDAY_WEEKDAY, ICAL_SATURDAY_WEEKDAY};
            else
                weekdays = {short(ICAL_SUNDAY_WEEKDAY + m_startDate.dayOfWeek() % 7)};
        }
        std::set<int> seen;
        for (const short day : weekdays) {
            // 2 January 2000 was a Sunday.
            const int index = ((icalrecurrencetype_day_day_of_week(day) - ICAL_SUNDAY_WEEKDAY + m_shift) % 7 + 7) % 7;
            if (seen.insert(index).second)
                add(Weekly, QDate(2000, 1, 2).addDays(index));
        }
        return;
    }

    const QList<short> listedDays = values(rule.by_month_day);
    for (const short day : listedDays) {
        if (day < 1) {
            skip(tr("counts days from the end of the month (%1)").arg(text), true);
            return;
        }
    }
    const QList<short> days = listedDays.isEmpty() ? QList<short>{short(m_startDate.day())} : listedDays;
    const QString acrossMonthEnd = tr("the local time moves it to another day of the month (%1)").arg(text);

    // Yearly by day of the month alone: some calendar programs repeat it in every month, libical
    // in the start's month only.
    if (rule.freq == ICAL_YEARLY_RECURRENCE && daysOfMonth && !months) {
        skip(tr("repeats yearly on a day of the month without naming the month, which calendar programs read "
                "differently (%1)")
                 .arg(text));
        return;
    }
    if (rule.freq == ICAL_MONTHLY_RECURRENCE) {
        // A shift across the 28th would show it in months where the event has no occurrence.
        for (const short day : days) {
            if (m_shift != 0 && (day + m_shift < 1 || day > 28 || day + m_shift > 28)) {
                skip(acrossMonthEnd, true);
                return;
            }
        }
        for (const short day : days)
            add(Monthly, QDate(2000, 1, day + m_shift));
        return;
    }

    const QList<short> listedMonths = values(rule.by_month);
    const QList<short> monthList = listedMonths.isEmpty() ? QList<short>{short(m_startDate.month())} : listedMonths;
    QList<QDate> dates;
    for (const short month : monthList) {
        for (const short day : days) {
            const QDate date(2000, month, day); // a leap year: 29 February is a day of the year
            if (!date.isValid())
                continue; // a day that never comes, such as 31 April
            const QDate shifted = date.addDays(m_shift);
            const auto leapDay = [](const QDate &d) { return d.month() == 2 && d.day() == 29; };
            if (m_shift != 0 && (leapDay(date) || leapDay(shifted))) {
                skip(acrossMonthEnd, true);
                return;
            }
            dates.append(QDate(2000, shifted.month(), shifted.day()));
        }
    }
    if (dates.isEmpty()) {
        skip(tr("falls on no day of the year (%1)").arg(text), true);
        return;
    }
    for (const QDate &date : dates)
        add(Yearly, date);
}

// Why a repeating item cannot hold the calendar (one UID: its series and moved occurrences), or
// nothing when it can. The mark of a series this program wrote is taken off.
std::optional<QString> seriesProblem(icalcomponent *calendar)
{
    icalcomponent *master = nullptr;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        while (icalproperty *mark = [event] {
                   for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
                        p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
                       const char *name = icalproperty_get_x_name(p);
                       if (name && qstrcmp(name, ItemCalendarWriter::RepeatingProperty) == 0)
                           return p;
                   }
                   return static_cast<icalproperty *>(nullptr);
               }()) {
            icalcomponent_remove_property(event, mark);
            icalproperty_free(mark);
        }
        if (!hasProperty(event, ICAL_RECURRENCEID_PROPERTY))
            master = event;
        for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
            icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            if (!trigger)
                continue;
            const icaltriggertype when = icalproperty_get_trigger(trigger);
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            const char *text = icalproperty_get_value_as_string(trigger);
            const QString written = QString::fromUtf8(text ? text : "?");
            if (!icaltime_is_null_time(when.time))
                return tr("has an alarm at a fixed moment (TRIGGER %1), while an item reminds before each occurrence")
                    .arg(written);
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
                return tr("has an alarm tied to its end (TRIGGER %1); an item reminds before its start").arg(written);
            if (icaldurationtype_as_int(when.duration) > 0)
                return tr("has an alarm after its start (TRIGGER %1); an item reminds before its start").arg(written);
        }
    }
    if (!master)
        return tr("changes one occurrence of a recurring event that is not in the file (RECURRENCE-ID)");
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY}) {
        for (icalproperty *p = icalcomponent_get_first_property(master, kind); p;
             p = icalcomponent_get_next_property(master, kind)) {
            const icalrecurrencetype rule = kind == ICAL_RRULE_PROPERTY ? icalproperty_get_rrule(p) : icalproperty_get_exrule(p);
            if (rule.freq < ICAL_DAILY_RECURRENCE || rule.freq > ICAL_YEARLY_RECURRENCE)
                return tr("a recurrence the items cannot hold (%1)").arg(ruleText(rule));
        }
    }
    const char *summary = icalcomponent_get_summary(master);
    if (ItemCalendarReader::messageFromSummary(QString::fromUtf8(summary ? summary : "")).isEmpty())
        return tr("no summary to make the message of");
    return std::nullopt;
}

// The calendar as a repeating item; takes the calendar.
std::optional<RepeatingItem> seriesOf(icalcomponent *calendar, QString *reason)
{
    std::optional<QString> problem = seriesProblem(calendar);
    std::optional<RepeatingItem> item;
    if (!problem) {
        char *text = icalcomponent_as_ical_string_r(calendar);
        QString error;
        item = RepeatingItem::fromICalendar(QByteArray(text), &error);
        icalmemory_free_buffer(text);
        if (!item)
            problem = error;
    }
    icalcomponent_free(calendar);
    if (problem && reason)
        *reason = *problem;
    return item;
}

// A calendar of the series' own: the calendar's properties but its method, the zones it uses,
// the series and its moved occurrences.
icalcomponent *seriesCalendar(icalcomponent *source, const QList<icalcomponent *> &events)
{
    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    for (icalproperty *p = icalcomponent_get_first_property(source, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(source, ICAL_ANY_PROPERTY)) {
        if (icalproperty_isa(p) != ICAL_METHOD_PROPERTY)
            icalcomponent_add_property(calendar, icalproperty_new_clone(p));
    }
    QSet<QByteArray> zones;
    for (icalcomponent *event : events) {
        icalcomponent *owner = icalcomponent_get_parent(event);
        for (icalcomponent *zone = icalcomponent_get_first_component(owner, ICAL_VTIMEZONE_COMPONENT); zone;
             zone = icalcomponent_get_next_component(owner, ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty *tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
            const QByteArray name = tzid ? QByteArray(icalproperty_get_tzid(tzid)) : QByteArray();
            if (!zones.contains(name)) {
                zones.insert(name);
                icalcomponent_add_component(calendar, icalcomponent_new_clone(zone));
            }
        }
    }
    for (icalcomponent *event : events)
        icalcomponent_add_component(calendar, icalcomponent_new_clone(event));
    return calendar;
}

// The line (from 1) that holds the first byte sequence that is not UTF-8; 0 when there is none.
qsizetype firstLineNotUtf8(QByteArrayView text)
{
    const auto invalid = [](QByteArrayView part) {
        QStringDecoder decoder(QStringConverter::Utf8);
        // The result converts only when taken as a string.
        QString decoded = decoder.decode(part);
        if (decoder.hasError())
            return true;
        decoded = decoder.decode("\n"); // a sequence cut off at the end shows only when more text comes
        return decoder.hasError();
    };
    if (!invalid(text))
        return 0;
    // A line end is never inside a sequence, so the lines can be told one by one.
    qsizetype line = 1;
    for (qsizetype from = 0; from < text.size(); ++line) {
        qsizetype end = text.indexOf('\n', from);
        end = end < 0 ? text.size() : end + 1;
        if (invalid(text.sliced(from, end - from)))
            return line;
        from = end;
    }
    return line;
}

// The events of each UID that the item files cannot hold exactly, and those this program wrote
// from a repeating item, become one repeating item in place of what they gave; a series with a
// moved occurrence that no repeating item holds either gives nothing.
template<typename Read>
void takeSeries(ItemCalendarReader::Result &result, const QList<Read> &reads)
{
    QStringList order;
    QHash<QString, QList<qsizetype>> byUid;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        if (!byUid.contains(reads[i].uid))
            order.append(reads[i].uid);
        byUid[reads[i].uid].append(i);
    }
    QSet<qsizetype> dropSkipped;
    QSet<qsizetype> dropEntries;
    for (const QString &uid : std::as_const(order)) {
        const QList<qsizetype> &group = byUid[uid];
        const Read *master = nullptr;
        int masters = 0;
        bool overrides = false;
        for (const qsizetype i : group) {
            if (reads[i].isOverride) {
                overrides = true;
            } else {
                master = &reads[i];
                ++masters;
            }
        }
        if (masters != 1) {
            // Several series of one UID: what their moved occurrences belong to is unclear, and
            // the series would remind at the old time of what was moved or called off.
            bool told = !overrides;
            for (const qsizetype i : group) {
                for (qsizetype e = reads[i].entriesFrom; e < reads[i].entriesTo && overrides; ++e) {
                    dropEntries.insert(e);
                    if (!told)
                        result.skipped.append({result.entries[e].item.Message,
                                               tr("one of its occurrences is changed or cancelled (RECURRENCE-ID)"), uid});
                    told = true;
                }
            }
            continue;
        }
        const bool gaveItems = master->entriesTo > master->entriesFrom;
        bool marked = false;
        for (icalproperty *p = icalcomponent_get_first_property(master->component, ICAL_X_PROPERTY); p && !marked;
             p = icalcomponent_get_next_property(master->component, ICAL_X_PROPERTY)) {
            const char *name = icalproperty_get_x_name(p);
            marked = name && qstrcmp(name, ItemCalendarWriter::RepeatingProperty) == 0;
        }
        if (!(master->skippedAt >= 0 && master->holdable) && !(gaveItems && (overrides || marked)))
            continue;
        QList<icalcomponent *> events;
        for (const qsizetype i : group)
            events.append(reads[i].component);
        QString reason;
        const auto item = seriesOf(seriesCalendar(icalcomponent_get_parent(master->component), events), &reason);
        if (item) {
            result.repeating.append(*item);
            for (const qsizetype i : group) {
                if (reads[i].skippedAt >= 0)
                    dropSkipped.insert(reads[i].skippedAt);
            }
            for (qsizetype e = master->entriesFrom; e < master->entriesTo; ++e)
                dropEntries.insert(e);
        } else if (master->skippedAt >= 0) {
            result.skipped[master->skippedAt].reason = reason;
        } else if (overrides) {
            // The series would remind at the old time of what was moved or called off.
            for (qsizetype e = master->entriesFrom; e < master->entriesTo; ++e)
                dropEntries.insert(e);
            result.skipped.append({result.entries[master->entriesFrom].item.Message, reason, uid});
        }
    }
    QList<ItemCalendarReader::Skipped> skipped;
    for (qsizetype i = 0; i < result.skipped.size(); ++i) {
        if (!dropSkipped.contains(i))
            skipped.append(result.skipped[i]);
    }
    result.skipped = skipped;
    QList<ItemCalendarReader::Entry> entries;
    for (qsizetype i = 0; i < result.entries.size(); ++i) {
        if (!dropEntries.contains(i))
            entries.append(result.entries[i]);
    }
    result.entries = entries;
}

} // namespace

std::optional<RepeatingItem> ItemCalendarReader::readSeries(const QByteArray &text, QString *reason)
{
    icalcomponent *calendar = text.contains('\0') ? nullptr : icalparser_parse_string(text.constData());
    if (!calendar || icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT) {
        if (calendar)
            icalcomponent_free(calendar);
        if (reason)
            *reason = tr("This is not iCalendar text: it holds no VCALENDAR.");
        return std::nullopt;
    }
    return seriesOf(calendar, reason);
}

ItemCalendarReader::Result ItemCalendarReader::read(const QByteArray &text, const QDate &today)
{
    Result result;
    if (text.size() > MaxBytes) {
        result.error = tr("The file is larger than %1 MB.").arg(MaxBytes / (1024 * 1024));
        return result;
    }
    if (text.contains('\0')) {
        result.error = tr("This is not iCalendar text: it holds binary data.");
        return result;
    }
    // Some editors on other systems begin a UTF-8 file with a byte order mark.
    const QByteArrayView body = text.startsWith("\xEF\xBB\xBF") ? QByteArrayView(text).sliced(3) : QByteArrayView(text);
    // Read as UTF-8, other text would lose its accents without a word.
    if (const qsizetype line = firstLineNotUtf8(body)) {
        result.error = tr("The text is not UTF-8 (line %1 is not), as iCalendar text must be: save it as UTF-8 "
                          "and import it again.")
                           .arg(line);
        return result;
    }

    Source source{body.data(), body.data() + body.size()};
    icalparser *parser = icalparser_new();
    icalparser_set_gen_data(parser, &source);
    QList<icalcomponent *> calendars;
    bool other = false;
    char *line = nullptr;
    do {
        line = icalparser_get_line(parser, nextLine);
        if (icalcomponent *component = icalparser_add_line(parser, line)) {
            if (icalcomponent_isa(component) == ICAL_VCALENDAR_COMPONENT) {
                calendars.append(component);
            } else {
                other = true;
                icalcomponent_free(component);
            }
        }
        if (line)
            icalmemory_free_buffer(line);
    } while (line);
    // What the parser still holds is a component without its END line: the text was cut off.
    // The parser keeps it and frees it with itself.
    const bool cutOff = icalparser_clean(parser) != nullptr;
    icalparser_free(parser);

    // What each event gave, so that a series the item files cannot hold is taken whole.
    struct Read
    {
        icalcomponent *component;
        QString uid;
        bool isOverride;
        qsizetype skippedAt;     // its entry in result.skipped, or -1
        bool holdable;           // a repeating item holds what it was skipped for
        qsizetype entriesFrom, entriesTo;
    };
    QList<Read> reads;
    if (cutOff || calendars.isEmpty() || other) {
        result.error = cutOff ? tr("The iCalendar text is cut off: a component has no END line.")
                              : tr("This is not iCalendar text: it holds no VCALENDAR.");
    } else {
        for (icalcomponent *calendar : calendars) {
            const bool cancelled = icalcomponent_get_method(calendar) == ICAL_METHOD_CANCEL;
            for (icalcomponent *component = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
                 component; component = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind kind = icalcomponent_isa(component);
                if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                    continue;
                const qsizetype skippedBefore = result.skipped.size();
                const qsizetype entriesBefore = result.entries.size();
                ComponentReader reader(component, today, result);
                reader.read(cancelled);
                const char *uid = icalcomponent_get_uid(component);
                if (kind == ICAL_VEVENT_COMPONENT && uid && *uid) {
                    reads.append({component, QString::fromUtf8(uid), hasProperty(component, ICAL_RECURRENCEID_PROPERTY),
                                  result.skipped.size() > skippedBefore ? skippedBefore : -1, reader.holdable(),
                                  entriesBefore, result.entries.size()});
                }
            }
        }
        takeSeries(result, reads);
    }
    for (icalcomponent *calendar : calendars)
        icalcomponent_free(calendar);
    return result;
}

QString ItemCalendarReader::messageFromSummary(const QString &summary)
{
    QString text = summary;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // As the dialog's OK takes a typed message: the field's filter, then the blanks trimmed.
    return ItemFieldRules::trimBlanks(ItemFieldRules::filterMessageInput(text));
}
