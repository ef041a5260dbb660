/*
 * Goes through the parts of a parsed recurrence rule and words the first one that cannot stand,
 * whether by its own range or beside the rule's frequency and other parts. libical keeps each BY
 * part in a fixed array, ended by a marker value when not full; hasPart() tells whether one is
 * filled, and outside() looks through it for a value out of bounds. BYMONTH is read before
 * BYMONTHDAY, because the days allowed depend on the months listed.
 */
#include "rulelimits.h"

#include <libical/ical.h>

#include <cstdlib>

namespace {

// Values fill an array from the front, so the marker in the first slot means the part was not
// given.
template<size_t N>
bool hasPart(const short (&values)[N])
{
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// The first value beyond ±limit (or 0 where zero is no value), if any.
template<size_t N>
std::optional<int> outside(const short (&values)[N], int low, int high, bool signedValues)
{
    // A full array has no marker, hence the bound on N as well. With 1 to 31 signed, -31 passes
    // while 0 and 32 are returned; unsigned, -1 fails against a low of 0.
    for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int value = values[i];
        const int magnitude = signedValues ? std::abs(value) : value;
        if (magnitude < low || magnitude > high || (signedValues && value == 0))
            return value;
    }
    return std::nullopt;
}

QString freqName(icalrecurrencetype_frequency frequency)
{
    return QString::fromLatin1(icalrecur_freq_to_string(frequency));
}

} // namespace

std::optional<QString> ruleRangeProblem(const icalrecurrencetype &rule)
{
    const icalrecurrencetype_frequency freq = rule.freq;
    const bool monthly = freq == ICAL_MONTHLY_RECURRENCE;
    const bool yearly = freq == ICAL_YEARLY_RECURRENCE;
    const QString inRule = QStringLiteral(" in a %1 rule").arg(freqName(freq));

    if (rule.interval < 1)
        return QStringLiteral("INTERVAL must be 1 or more");
    // 60 is let through for a leap second.
    if (const auto bad = outside(rule.by_second, 0, 60, false))
        return QStringLiteral("BYSECOND=%1: a minute has seconds 0 to 60").arg(*bad);
    if (const auto bad = outside(rule.by_minute, 0, 59, false))
        return QStringLiteral("BYMINUTE=%1: an hour has minutes 0 to 59").arg(*bad);
    if (const auto bad = outside(rule.by_hour, 0, 23, false))
        return QStringLiteral("BYHOUR=%1: a day has hours 0 to 23").arg(*bad);

    int longestMonth = 31;
    if (hasPart(rule.by_month)) {
        // Starts from 0 to find the longest month listed: 2 and 4 give 30. February counts as 29
        // days, so a rule for 29 February is kept.
        longestMonth = 0;
        for (size_t i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            const int month = rule.by_month[i];
            // Leap months belong to other calendars. Returning here also keeps the index into days
            // within its twelve entries.
            if (icalrecurrencetype_month_is_leap(rule.by_month[i]) || month < 1 || month > 12)
                return QStringLiteral("BYMONTH=%1: a year has months 1 to 12").arg(month);
            static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            longestMonth = std::max(longestMonth, days[month - 1]);
        }
    }

    // A weekday with a number counts within the month (at most five) or the year (at most 53);
    // other frequencies, and a yearly rule with week numbers, take plain weekdays only.
    const int mostOfAWeekday = monthly || (yearly && hasPart(rule.by_month)) ? 5 : 53;
    for (size_t i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int position = icalrecurrencetype_day_position(rule.by_day[i]);
        // A plain weekday has position 0 and goes with every frequency.
        if (position == 0)
            continue;
        const QString day = QStringLiteral("BYDAY=%1%2").arg(position).arg(
            QString::fromLatin1(icalrecur_weekday_to_string(icalrecurrencetype_day_day_of_week(rule.by_day[i]))));
        if (!monthly && !yearly)
            return day + QStringLiteral(": a numbered weekday needs a MONTHLY or YEARLY rule");
        if (yearly && hasPart(rule.by_week_no))
            return day + QStringLiteral(": a numbered weekday does not go with BYWEEKNO");
        // Positions count from either end, so in a monthly rule -5 passes and 6 does not.
        if (std::abs(position) > mostOfAWeekday)
            return day + QStringLiteral(": %1 has at most %2 of a weekday")
                             .arg(mostOfAWeekday == 5 ? QStringLiteral("a month") : QStringLiteral("a year"))
                             .arg(mostOfAWeekday);
    }

    if (hasPart(rule.by_month_day)) {
        if (freq == ICAL_WEEKLY_RECURRENCE)
            return QStringLiteral("BYMONTHDAY") + inRule;
        if (const auto bad = outside(rule.by_month_day, 1, 31, true))
            return QStringLiteral("BYMONTHDAY=%1: a month has days 1 to 31 (or -1 to -31 from its end)").arg(*bad);
        // The check above catches numbers no month has, this one days too long for the months
        // listed: 30 with BYMONTH=2 is refused, while with BYMONTH=2,4 it passes for April. One
        // such value refuses the rule even when another would fall.
        if (const auto bad = outside(rule.by_month_day, 1, longestMonth, true))
            return QStringLiteral("BYMONTHDAY=%1: none of the months in BYMONTH has that day").arg(*bad);
    }
    // Yearly rules take this part, and so do those by the hour, minute or second.
    if (hasPart(rule.by_year_day)) {
        if (freq == ICAL_DAILY_RECURRENCE || freq == ICAL_WEEKLY_RECURRENCE || monthly)
            return QStringLiteral("BYYEARDAY") + inRule;
        if (const auto bad = outside(rule.by_year_day, 1, 366, true))
            return QStringLiteral("BYYEARDAY=%1: a year has days 1 to 366 (or -1 to -366 from its end)").arg(*bad);
    }
    if (hasPart(rule.by_week_no)) {
        if (!yearly)
            return QStringLiteral("BYWEEKNO") + inRule;
        if (const auto bad = outside(rule.by_week_no, 1, 53, true))
            return QStringLiteral("BYWEEKNO=%1: a year has weeks 1 to 53 (or -1 to -53 from its end)").arg(*bad);
    }
    if (hasPart(rule.by_set_pos)) {
        if (const auto bad = outside(rule.by_set_pos, 1, 366, true))
            return QStringLiteral("BYSETPOS=%1: a position is 1 to 366 (or -1 to -366 from the end)").arg(*bad);
        // One other part of any kind is enough, even BYMONTH alone.
        const bool otherPart = hasPart(rule.by_second) || hasPart(rule.by_minute) || hasPart(rule.by_hour)
                               || hasPart(rule.by_day) || hasPart(rule.by_month_day) || hasPart(rule.by_year_day)
                               || hasPart(rule.by_week_no) || hasPart(rule.by_month);
        if (!otherPart)
            return QStringLiteral("BYSETPOS needs another BY part to pick from");
    }
    return std::nullopt;
}
