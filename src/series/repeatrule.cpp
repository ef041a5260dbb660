/*
 * Checks a repeat rule, writes it as iCalendar text, and turns reminder offsets into short text
 * and back. A rule's parts are joined as text, parsed into libical's structure, given their end
 * date there and written out again by libical. toICalendar() does not check the rule, so problem()
 * has to have passed first: the weekdays index a table of seven names.
 */
#include "repeatrule.h"

#include "serieszone.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<QString> RepeatRule::problem() const
{
    if (interval < 1 || interval > 1000)
        return QStringLiteral("the interval must be 1 to 1000");
    if (count < 0)
        return QStringLiteral("the count must be 1 or more");
    if (count > 0 && until.isValid())
        return QStringLiteral("give an end date or a count, not both");
    for (int day : weekdays) {
        if (day < 1 || day > 7)
            return QStringLiteral("a weekday must be 1 (Monday) to 7");
    }
    // Ordinal 0 leaves a plain list of weekdays. 2 with the single day 3 is the second Wednesday;
    // 2 with days 3 and 5 is refused, and so is -2.
    if (weekdayOrdinal != 0 && (weekdayOrdinal < -1 || weekdayOrdinal > 5 || weekdays.size() != 1))
        return QStringLiteral("the n-th weekday needs one weekday and 1 to 5 or last");
    if (monthDay < 0 || monthDay > 31 || month < 0 || month > 12)
        return QStringLiteral("no such day of the month");
    // 2024 is a leap year, so 29 February passes while 31 April does not. With month 0 only the
    // range check above applies.
    if (frequency == Frequency::Yearly && month > 0 && monthDay > 0 && !QDate(2024, month, monthDay).isValid())
        return QStringLiteral("no such day of the year");
    return std::nullopt;
}

QString RepeatRule::toICalendar(const QString &zone) const
{
    if (frequency == Frequency::Once)
        return {};
    // Indexed by Frequency. Once has returned above, so the first slot only keeps the others in
    // step.
    static const char *const frequencies[] = {"DAILY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    static const char *const dayNames[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    QStringList parts{QStringLiteral("FREQ=") + QLatin1String(frequencies[int(frequency)])};
    if (interval > 1)
        parts.append(QStringLiteral("INTERVAL=%1").arg(interval));
    if (count > 0)
        parts.append(QStringLiteral("COUNT=%1").arg(count));
    QStringList days;
    // Ordinal -1 with day 5 gives -1FR; without an ordinal the same day gives FR.
    for (int day : weekdays)
        days.append((weekdayOrdinal ? QString::number(weekdayOrdinal) : QString()) + QLatin1String(dayNames[day - 1]));
    if (!days.isEmpty())
        parts.append(QStringLiteral("BYDAY=") + days.join(u','));
    if (monthDay > 0)
        parts.append(QStringLiteral("BYMONTHDAY=%1").arg(monthDay));
    if (month > 0)
        parts.append(QStringLiteral("BYMONTH=%1").arg(month));
    icalrecurrencetype rule = icalrecurrencetype_from_string(parts.join(u';').toUtf8().constData());
    if (until.isValid()) {
        // The whole last day counts; with a zone, the rule's end is a moment in UTC.
        icaltimetype last = icaltime_null_time();
        last.year = until.year();
        last.month = until.month();
        last.day = until.day();
        last.hour = 23;
        last.minute = 59;
        last.second = 59;
        // When no zone is found the end stays floating. Otherwise 30 June 23:59:59 in a zone two
        // hours ahead of UTC becomes 21:59:59 UTC.
        if (icaltimezone *known = SeriesZone::find(zone)) {
            last.zone = known;
            last = icaltime_convert_to_zone(last, icaltimezone_get_utc_timezone());
        }
        rule.until = last;
    }
    char *text = icalrecurrencetype_as_string_r(&rule);
    const QString result = QString::fromUtf8(text);
    // The _r call hands over its buffer, so it is freed here, once the text has been copied.
    icalmemory_free_buffer(text);
    return result;
}

QString ReminderOffset::text() const
{
    if (isAtStart())
        return QStringLiteral("0");
    QString result;
    if (days)
        result += QString::number(days) + u'd';
    // Hours are not carried into days, since the two count differently: 90000 seconds is 25h, not
    // 1d1h.
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    if (hours)
        result += QString::number(hours) + u'h';
    if (minutes)
        result += QString::number(minutes) + u'm';
    if (rest)
        result += QString::number(rest) + u's';
    return result;
}

std::optional<ReminderOffset> ReminderOffset::read(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("0"))
        return ReminderOffset{};
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,3})w)?(?:(\\d{1,4})d)?(?:(\\d{1,5})h)?(?:(\\d{1,6})m)?$"));
    const QRegularExpressionMatch match = form.match(word);
    // Every group of the pattern is optional, so an empty word would match it.
    if (word.isEmpty() || !match.hasMatch())
        return std::nullopt;
    ReminderOffset offset;
    // A unit left out reads as 0, and weeks become days: 1w2d gives 9.
    offset.days = match.captured(1).toInt() * 7 + match.captured(2).toInt();
    const qint64 seconds = match.captured(3).toLongLong() * 3600 + match.captured(4).toLongLong() * 60;
    // A year ahead at most: further is no reminder of this occurrence.
    if (offset.days > 366 || seconds > 366LL * 86400)
        return std::nullopt;
    offset.seconds = int(seconds);
    return offset;
}
