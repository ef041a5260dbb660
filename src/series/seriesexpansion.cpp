#include "seriesexpansion.h"

#include "serieszone.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <libical/ical.h>

#include <algorithm>
#include <vector>

namespace {

// Orders wall times of one zone and names them: 2026-03-29 09:00:00 is 20260329090000.
qint64 keyOf(const icaltimetype &t)
{
    return ((((qint64(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100 + t.second;
}

// Before the start: days on the calendar, seconds on the clock.
using Alarm = ReminderOffset;

// The slack around a span of days, for the hour a clock change adds or takes.
constexpr qint64 DaySlack = 86400;

// Rules with a COUNT up to this many are counted once and kept; beyond it, counted at each question.
constexpr int MaxCounted = 100000;

// Candidates a rule may skip in a row (an EXRULE that takes every one) before the search gives up.
constexpr int MaxSkipped = 100000;

// The Gregorian calendar repeats its weekdays and leap years every 400 years.
constexpr qint64 CalendarCycle = 146097LL * 86400;

// Steps of a rule that repeats by the second, minute or hour that one search may take.
constexpr qint64 SubDailySteps = 12000;

// How far past the point it starts from one search of libical may look. libical looks for the
// next day a rule falls on for as long as it takes (to its last year, centuries on), and a rule
// in range may still never fall; so every search is given an end. A rule that falls at all falls
// again within a cycle of the calendar; a rule by the second, minute or hour would take far too
// many steps for that, and looks some thousand steps ahead.
qint64 searchSpan(const icalrecurrencetype &rule)
{
    qint64 step = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        step = 1;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        step = 60;
        break;
    case ICAL_HOURLY_RECURRENCE:
        step = 3600;
        break;
    default:
        return CalendarCycle;
    }
    return std::min(CalendarCycle, SubDailySteps * step * std::max<qint64>(1, rule.interval));
}

// The span a rule with a COUNT needs for all its occurrences, each within a search of the last.
qint64 countedSpan(const icalrecurrencetype &rule)
{
    qint64 unit = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: unit = 1; break;
    case ICAL_MINUTELY_RECURRENCE: unit = 60; break;
    case ICAL_HOURLY_RECURRENCE: unit = 3600; break;
    case ICAL_DAILY_RECURRENCE: unit = 86400; break;
    case ICAL_WEEKLY_RECURRENCE: unit = 7 * 86400; break;
    case ICAL_MONTHLY_RECURRENCE: unit = 31 * 86400; break;
    default: unit = 366 * 86400; break;
    }
    const qint64 most = 10000LL * CalendarCycle;
    return std::min(most, searchSpan(rule) + std::min(most / unit, qint64(rule.count) * std::max<qint64>(1, rule.interval)) * unit);
}

// The rule, ending no later than the span past the wall time.
icalrecurrencetype endedBy(icalrecurrencetype rule, icaltimetype from, qint64 span)
{
    from.is_date = 0;
    icaltime_adjust(&from, int(span / 86400), 0, 0, int(span % 86400));
    if (icaltime_is_null_time(rule.until) || icaltime_compare(from, rule.until) < 0)
        rule.until = from;
    return rule;
}

// Rules known to fall on no day, over every item this process has expanded: the search that
// tells costs up to seconds in libical, and the items are expanded again after every change of
// the folder.
QMutex deadRulesLock;
QSet<QByteArray> deadRules;

QByteArray ruleKey(const icalrecurrencetype &rule, const icaltimetype &start)
{
    icalrecurrencetype plain = rule;
    char *text = icalrecurrencetype_as_string_r(&plain);
    QByteArray key(text);
    icalmemory_free_buffer(text);
    key += '@';
    key += icaltime_as_ical_string(start);
    if (start.zone) {
        if (const char *tzid = icaltimezone_get_tzid(const_cast<icaltimezone *>(start.zone)))
            key += tzid;
    }
    return key;
}

// Whether the rule falls on any day from the start on, within a search's span.
bool ruleFalls(const icalrecurrencetype &rule, const icaltimetype &start)
{
    const QByteArray key = ruleKey(rule, start);
    {
        QMutexLocker locked(&deadRulesLock);
        if (deadRules.contains(key))
            return false;
    }
    bool falls = false;
    const qint64 span = rule.count > 0 ? countedSpan(rule) : searchSpan(rule);
    if (icalrecur_iterator *iterator = icalrecur_iterator_new(endedBy(rule, start, span), start)) {
        falls = !icaltime_is_null_time(icalrecur_iterator_next(iterator));
        icalrecur_iterator_free(iterator);
    }
    if (!falls) {
        QMutexLocker locked(&deadRulesLock);
        if (deadRules.size() > 10000)
            deadRules.clear();
        deadRules.insert(key);
    }
    return falls;
}

} // namespace

struct SeriesExpansion::Parts
{
    struct Override
    {
        icaltimetype recurrenceId;
        icaltimetype start; // in the item's zone
        QString message;
        std::vector<Alarm> alarms;
        bool cancelled = false;
    };

    RepeatingItem item;
    QString uid;
    QString message;
    icaltimezone *zone = nullptr; // none: floating
    icaltimetype start;          // in the item's zone
    std::vector<icalrecurrencetype> rules;
    std::vector<icalrecurrencetype> exceptionRules;
    // Whether each rule falls on any day, learnt at the first question that needs it: a rule that
    // never falls is never searched again.
    enum class Falls : signed char { Unknown, Yes, No };
    mutable QHash<const icalrecurrencetype *, Falls> falls;
    // For each rule without a COUNT, the last search's result: no start of the rule lies in
    // [from, next), and one lies at next. A rule that falls once in decades is not searched for
    // decades again at each question.
    struct Gap
    {
        qint64 from;
        icaltimetype next;
    };
    mutable QHash<const icalrecurrencetype *, std::vector<Gap>> gaps;
    static constexpr size_t GapsKept = 8;
    // Where the rule next falls from the wall time's key on, when a search has shown it.
    const icaltimetype *knownNext(const icalrecurrencetype *rule, qint64 from) const
    {
        const auto list = gaps.constFind(rule);
        if (list == gaps.cend())
            return nullptr;
        for (const Gap &gap : *list) {
            if (gap.from <= from && from <= keyOf(gap.next))
                return &gap.next;
        }
        return nullptr;
    }
    void learnGap(const icalrecurrencetype *rule, qint64 from, const icaltimetype &next) const
    {
        std::vector<Gap> &list = gaps[rule];
        for (Gap &gap : list) {
            if (keyOf(gap.next) == keyOf(next)) {
                gap.from = std::min(gap.from, from);
                return;
            }
        }
        if (list.size() >= GapsKept)
            list.erase(list.begin());
        list.push_back({from, next});
    }
    // The occurrences of each rule with a COUNT, made at the first question: such a rule cannot
    // be started anywhere but at its start.
    mutable QHash<const icalrecurrencetype *, std::vector<icaltimetype>> counted;
    std::vector<icaltimetype> dates; // the start and the RDATEs, in order, once each
    QSet<qint64> exceptionDates;
    QHash<qint64, Override> overrides;
    std::vector<Alarm> alarms;
    qint64 leastBefore = 0; // seconds, over every alarm of the series and its overrides
    qint64 mostBefore = 0;

    explicit Parts(const RepeatingItem &repeating);

    icaltimetype valueOf(icalproperty *property, icaltimetype value) const;
    icaltimetype inItemZone(icaltimetype any) const;
    QDateTime toLocal(const icaltimetype &wall) const;
    icaltimetype toWall(const QDateTime &local) const;
    std::vector<Alarm> alarmsOf(icalcomponent *event) const;
    QList<QDateTime> remindersOf(const icaltimetype &wall, const std::vector<Alarm> &eventAlarms) const;
    Occurrence occurrenceAt(const icaltimetype &wall) const;
    Occurrence overrideOccurrence(const Override &moved) const;
    QString idText(const icaltimetype &wall) const;
    bool everFalls(const icalrecurrencetype &rule) const;
};

bool SeriesExpansion::Parts::everFalls(const icalrecurrencetype &rule) const
{
    Falls &known = falls[&rule];
    if (known == Falls::Unknown)
        known = ruleFalls(rule, start) ? Falls::Yes : Falls::No;
    return known == Falls::Yes;
}

SeriesExpansion::Parts::Parts(const RepeatingItem &repeating)
    : item(repeating)
    , start(icaltime_null_time())
{
    icalcomponent *master = item.master();
    if (!master)
        return;
    uid = item.uid();
    message = item.message();
    icalproperty *startProperty = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    icaltimetype value = valueOf(startProperty, icalproperty_get_dtstart(startProperty));
    zone = const_cast<icaltimezone *>(value.zone);
    start = value;
    if (!zone)
        start.zone = nullptr;

    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY))
        rules.push_back(icalproperty_get_rrule(p));
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_EXRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXRULE_PROPERTY))
        exceptionRules.push_back(icalproperty_get_exrule(p));
    dates.push_back(start);
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const icaltimetype when = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (!icaltime_is_null_time(when))
            dates.push_back(inItemZone(valueOf(p, when)));
    }
    std::sort(dates.begin(), dates.end(), [](const icaltimetype &a, const icaltimetype &b) { return keyOf(a) < keyOf(b); });
    dates.erase(std::unique(dates.begin(), dates.end(),
                            [](const icaltimetype &a, const icaltimetype &b) { return keyOf(a) == keyOf(b); }),
                dates.end());
    for (icalproperty *p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY))
        exceptionDates.insert(keyOf(inItemZone(valueOf(p, icalproperty_get_exdate(p)))));

    alarms = alarmsOf(master);
    auto span = [&](const std::vector<Alarm> &list) {
        for (const Alarm &alarm : list) {
            const qint64 before = qint64(alarm.days) * 86400 + alarm.seconds;
            leastBefore = std::min(leastBefore, before - (alarm.days ? DaySlack : 0));
            mostBefore = std::max(mostBefore, before + (alarm.days ? DaySlack : 0));
        }
    };
    span(alarms);

    icalcomponent *calendar = item.calendar();
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (!id)
            continue;
        Override moved;
        moved.recurrenceId = inItemZone(valueOf(id, icalproperty_get_recurrenceid(id)));
        icalproperty *movedStart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        moved.start = movedStart ? inItemZone(valueOf(movedStart, icalproperty_get_dtstart(movedStart))) : moved.recurrenceId;
        icalproperty *summary = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY);
        moved.message = summary ? QString::fromUtf8(icalproperty_get_summary(summary)) : message;
        moved.alarms = alarmsOf(event);
        span(moved.alarms);
        moved.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
        overrides.insert(keyOf(moved.recurrenceId), moved);
    }
}

// A date-time value with the zone its TZID names (or UTC, or none); a date alone stands for the
// series' time of day on it.
icaltimetype SeriesExpansion::Parts::valueOf(icalproperty *property, icaltimetype value) const
{
    if (value.is_date) {
        value.is_date = 0;
        value.hour = start.hour;
        value.minute = start.minute;
        value.second = start.second;
        value.zone = zone;
        return value;
    }
    if (icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
        value.zone = SeriesZone::resolve(item.calendar(), QString::fromUtf8(icalparameter_get_tzid(tzid)));
    return value;
}

icaltimetype SeriesExpansion::Parts::inItemZone(icaltimetype any) const
{
    if (!zone) {
        if (!any.zone)
            return any;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(any, any.zone)));
        return toWall(local);
    }
    if (!any.zone) {
        any.zone = zone;
        return any;
    }
    return icaltime_convert_to_zone(any, zone);
}

QDateTime SeriesExpansion::Parts::toLocal(const icaltimetype &wall) const
{
    if (!zone)
        return QDateTime(QDate(wall.year, wall.month, wall.day), QTime(wall.hour, wall.minute, wall.second));
    return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(wall, zone)));
}

icaltimetype SeriesExpansion::Parts::toWall(const QDateTime &local) const
{
    if (zone)
        return icaltime_from_timet_with_zone(time_t(local.toSecsSinceEpoch()), 0, zone);
    const QDateTime here = local.toLocalTime();
    icaltimetype wall = icaltime_null_time();
    wall.year = here.date().year();
    wall.month = here.date().month();
    wall.day = here.date().day();
    wall.hour = here.time().hour();
    wall.minute = here.time().minute();
    wall.second = here.time().second();
    return wall;
}

std::vector<Alarm> SeriesExpansion::Parts::alarmsOf(icalcomponent *event) const
{
    const QList<ReminderOffset> offsets = RepeatingItem::remindersOf(event);
    std::vector<Alarm> result(offsets.cbegin(), offsets.cend());
    if (result.empty())
        result.push_back(Alarm{});
    return result;
}

QList<QDateTime> SeriesExpansion::Parts::remindersOf(const icaltimetype &wall, const std::vector<Alarm> &eventAlarms) const
{
    QList<QDateTime> result;
    for (const Alarm &alarm : eventAlarms) {
        icaltimetype day = wall;
        if (alarm.days)
            icaltime_adjust(&day, -alarm.days, 0, 0, 0);
        result.append(toLocal(day).addSecs(-alarm.seconds));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QString SeriesExpansion::Parts::idText(const icaltimetype &wall) const
{
    icaltimetype written = wall;
    if (zone != icaltimezone_get_utc_timezone())
        written.zone = nullptr;
    char *text = icaltime_as_ical_string_r(written);
    const QString result = QString::fromUtf8(text);
    icalmemory_free_buffer(text);
    return result;
}

Occurrence SeriesExpansion::Parts::occurrenceAt(const icaltimetype &wall) const
{
    Occurrence occurrence;
    occurrence.uid = uid;
    occurrence.recurrenceId = idText(wall);
    occurrence.start = toLocal(wall);
    occurrence.message = message;
    occurrence.reminders = remindersOf(wall, alarms);
    return occurrence;
}

Occurrence SeriesExpansion::Parts::overrideOccurrence(const Override &moved) const
{
    Occurrence occurrence;
    occurrence.uid = uid;
    occurrence.recurrenceId = idText(moved.recurrenceId);
    occurrence.start = toLocal(moved.start);
    occurrence.message = moved.message;
    occurrence.reminders = remindersOf(moved.start, moved.alarms);
    occurrence.moved = true;
    return occurrence;
}

// The series' own occurrences in order from a wall time on: each rule and the dates merged,
// less the exception dates and what an exception rule gives. Moved ones come too, at the start
// the rule gave them.
class SeriesCursor
{
public:
    // It looks as far as `reach` seconds past `from` (0: as far as a search of each rule may),
    // and `beyond` seconds further.
    SeriesCursor(const SeriesExpansion::Parts &parts, const icaltimetype &from, qint64 reach, qint64 beyond = 0)
        : m_parts(parts)
        , m_from(keyOf(from))
        , m_reach(reach)
        , m_beyond(beyond)
    {
        for (const icalrecurrencetype &rule : parts.rules)
            m_rules.push_back(open(rule, from, true));
        for (const icalrecurrencetype &rule : parts.exceptionRules)
            m_exceptionRules.push_back(open(rule, from, false));
        m_date = std::lower_bound(parts.dates.begin(), parts.dates.end(), m_from,
                                  [](const icaltimetype &date, qint64 key) { return keyOf(date) < key; })
                 - parts.dates.begin();
    }

    ~SeriesCursor()
    {
        for (Source &source : m_rules)
            close(source);
        for (Source &source : m_exceptionRules)
            close(source);
    }

    SeriesCursor(const SeriesCursor &) = delete;
    SeriesCursor &operator=(const SeriesCursor &) = delete;

    std::optional<icaltimetype> next()
    {
        for (int skipped = 0; skipped < MaxSkipped; ++skipped) {
            std::optional<icaltimetype> candidate;
            for (const Source &source : m_rules) {
                if (source.live && (!candidate || keyOf(source.head) < keyOf(*candidate)))
                    candidate = source.head;
            }
            if (m_date < m_parts.dates.size()
                && (!candidate || keyOf(m_parts.dates[m_date]) < keyOf(*candidate)))
                candidate = m_parts.dates[m_date];
            if (!candidate)
                return std::nullopt;
            const qint64 key = keyOf(*candidate);
            for (Source &source : m_rules) {
                if (source.live && keyOf(source.head) == key)
                    advance(source);
            }
            while (m_date < m_parts.dates.size() && keyOf(m_parts.dates[m_date]) == key)
                ++m_date;
            if (m_parts.exceptionDates.contains(key) || excluded(key))
                continue;
            icaltimetype found = *candidate;
            found.zone = m_parts.zone;
            return found;
        }
        return std::nullopt;
    }

private:
    struct Source
    {
        icalrecur_iterator *iterator = nullptr;
        icaltimetype head = icaltime_null_time(); // none before the first advance
        const std::vector<icaltimetype> *counted = nullptr; // in place of the iterator
        size_t next = 0;
        bool live = false;
        const icalrecurrencetype *rule = nullptr; // whose gaps are learnt, for a rule without a COUNT
    };

    Source open(const icalrecurrencetype &rule, const icaltimetype &from, bool learn)
    {
        Source source;
        if (!m_parts.everFalls(rule))
            return source;
        if (rule.count > 0 && rule.count <= MaxCounted) {
            auto found = m_parts.counted.find(&rule);
            if (found == m_parts.counted.end()) {
                std::vector<icaltimetype> all;
                if (icalrecur_iterator *iterator
                    = icalrecur_iterator_new(endedBy(rule, m_parts.start, countedSpan(rule)), m_parts.start)) {
                    for (icaltimetype t = icalrecur_iterator_next(iterator); !icaltime_is_null_time(t);
                         t = icalrecur_iterator_next(iterator))
                        all.push_back(t);
                    icalrecur_iterator_free(iterator);
                }
                found = m_parts.counted.insert(&rule, std::move(all));
            }
            source.counted = &found.value();
            source.next = std::lower_bound(source.counted->begin(), source.counted->end(), m_from,
                                           [](const icaltimetype &t, qint64 key) { return keyOf(t) < key; })
                          - source.counted->begin();
            source.live = true;
            advance(source);
            return source;
        }
        // A rule with a COUNT must be counted from its start; any other starts where asked.
        const bool fromStart = rule.count != 0 || m_from <= keyOf(m_parts.start);
        const qint64 span = (m_reach > 0 ? m_reach : rule.count > 0 ? countedSpan(rule) : searchSpan(rule)) + m_beyond;
        icaltimetype origin = fromStart ? m_parts.start : from;
        origin.zone = m_parts.start.zone;
        source.iterator = icalrecur_iterator_new(endedBy(rule, origin, span), m_parts.start);
        if (!source.iterator)
            return source;
        source.live = true;
        if (!fromStart) {
            if (!icaltime_is_null_time(rule.until) && icaltime_compare(from, rule.until) > 0) {
                close(source);
                return source;
            }
            icaltimetype at = from;
            if (const icaltimetype *known = learn ? m_parts.knownNext(&rule, m_from) : nullptr)
                at = *known;
            at.zone = m_parts.start.zone;
            icalrecur_iterator_set_start(source.iterator, at);
        }
        source.rule = learn && rule.count == 0 ? &rule : nullptr;
        advance(source);
        while (source.live && keyOf(source.head) < m_from)
            advance(source);
        if (source.rule && source.live)
            m_parts.learnGap(source.rule, m_from, source.head);
        return source;
    }

    void advance(Source &source)
    {
        if (source.counted) {
            if (source.next < source.counted->size())
                source.head = (*source.counted)[source.next++];
            else
                source.live = false;
            return;
        }
        if (source.rule && source.live && !icaltime_is_null_time(source.head)) {
            // A gap searched once is jumped over.
            const qint64 after = keyOf(source.head) + 1;
            if (const icaltimetype *known = m_parts.knownNext(source.rule, after)) {
                icaltimetype at = *known;
                at.zone = m_parts.start.zone;
                if (keyOf(at) > after && icalrecur_iterator_set_start(source.iterator, at)) {
                    source.head = icalrecur_iterator_next(source.iterator);
                    if (icaltime_is_null_time(source.head))
                        close(source);
                    return;
                }
            }
            const icaltimetype previous = source.head;
            source.head = icalrecur_iterator_next(source.iterator);
            if (icaltime_is_null_time(source.head))
                close(source);
            else
                m_parts.learnGap(source.rule, keyOf(previous) + 1, source.head);
            return;
        }
        source.head = icalrecur_iterator_next(source.iterator);
        if (icaltime_is_null_time(source.head))
            close(source);
    }

    static void close(Source &source)
    {
        if (source.iterator)
            icalrecur_iterator_free(source.iterator);
        source.iterator = nullptr;
        source.live = false;
    }

    bool excluded(qint64 key)
    {
        for (Source &source : m_exceptionRules) {
            while (source.live && keyOf(source.head) < key)
                advance(source);
            if (source.live && keyOf(source.head) == key)
                return true;
        }
        return false;
    }

    const SeriesExpansion::Parts &m_parts;
    qint64 m_from;
    qint64 m_reach;
    qint64 m_beyond;
    std::vector<Source> m_rules;
    std::vector<Source> m_exceptionRules;
    size_t m_date = 0;
};

SeriesExpansion::SeriesExpansion(const RepeatingItem &item)
    : m_parts(std::make_unique<Parts>(item))
{
}

SeriesExpansion::~SeriesExpansion() = default;
SeriesExpansion::SeriesExpansion(SeriesExpansion &&) noexcept = default;
SeriesExpansion &SeriesExpansion::operator=(SeriesExpansion &&) noexcept = default;

const RepeatingItem &SeriesExpansion::item() const
{
    return m_parts->item;
}

QList<Occurrence> SeriesExpansion::occurrences(const QDateTime &from, const QDateTime &to) const
{
    QList<Occurrence> result;
    const Parts &parts = *m_parts;
    if (!parts.item.master() || !from.isValid() || !to.isValid() || from >= to)
        return result;
    // A day either side, for the hours by which the item's zone and a clock change may shift it.
    SeriesCursor cursor(parts, parts.toWall(from.addSecs(-DaySlack)), from.secsTo(to) + 2 * DaySlack + 3600);
    const qint64 last = keyOf(parts.toWall(to.addSecs(DaySlack)));
    while (const auto wall = cursor.next()) {
        if (keyOf(*wall) > last)
            break;
        if (parts.overrides.contains(keyOf(*wall)))
            continue;
        const QDateTime start = parts.toLocal(*wall);
        if (start >= from && start < to)
            result.append(parts.occurrenceAt(*wall));
    }
    for (const Parts::Override &moved : parts.overrides) {
        if (moved.cancelled || parts.exceptionDates.contains(keyOf(moved.recurrenceId)))
            continue;
        const QDateTime start = parts.toLocal(moved.start);
        if (start >= from && start < to)
            result.append(parts.overrideOccurrence(moved));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    return result;
}

QList<Occurrence> SeriesExpansion::occurrencesOn(const QDate &day) const
{
    return occurrences(day.startOfDay(), day.addDays(1).startOfDay());
}

std::optional<ReminderMoment> SeriesExpansion::nextReminderAfter(const QDateTime &moment) const
{
    const Parts &parts = *m_parts;
    if (!parts.item.master() || !moment.isValid())
        return std::nullopt;
    std::optional<ReminderMoment> best;
    auto consider = [&](const Occurrence &occurrence) {
        for (const QDateTime &reminder : occurrence.reminders) {
            if (reminder > moment && (!best || reminder < best->moment))
                best = ReminderMoment{reminder, occurrence};
        }
    };
    for (const Parts::Override &moved : parts.overrides) {
        if (!moved.cancelled && !parts.exceptionDates.contains(keyOf(moved.recurrenceId)))
            consider(parts.overrideOccurrence(moved));
    }
    // A reminder after the moment belongs to an occurrence that starts after the moment plus
    // the shortest span before a start; once a start lies further than the longest span past the
    // best found, none later can beat it.
    SeriesCursor cursor(parts, parts.toWall(moment.addSecs(parts.leastBefore - DaySlack)), 0,
                        parts.mostBefore - parts.leastBefore + 2 * DaySlack);
    while (const auto wall = cursor.next()) {
        if (parts.overrides.contains(keyOf(*wall)))
            continue;
        const QDateTime start = parts.toLocal(*wall);
        if (best && start.addSecs(-parts.mostBefore - DaySlack) > best->moment)
            break;
        consider(parts.occurrenceAt(*wall));
    }
    return best;
}
