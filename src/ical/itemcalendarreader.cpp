#include "itemcalendarreader.h"

#include "clocktime.h"
#include "itemcalendarwriter.h"
#include "itemfieldrules.h"
#include "itemfileformat.h"
#include "itemfilename.h"

#include <QCoreApplication>
#include <QDateTime>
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
    ComponentReader(icalcomponent *component, ItemCalendarReader::Result &result)
        : m_component(component), m_result(result)
    {
        const char *summary = icalcomponent_get_summary(component);
        m_summary = QString::fromUtf8(summary ? summary : "");
        const char *uid = icalcomponent_get_uid(component);
        m_uid = QString::fromUtf8(uid ? uid : "");
    }

    void read();

private:
    void skip(const QString &reason) { m_result.skipped.append({m_summary, reason, m_uid}); }
    void add(ItemKind kind, const QDate &date)
    {
        m_result.entries.append({ItemFileName(kind, date), Item{m_time, m_message}, m_uid});
    }
    void keepWrittenTexts();
    void readRecurrence(const icalrecurrencetype &rule);

    icalcomponent *m_component;
    ItemCalendarReader::Result &m_result;
    QString m_summary;
    QString m_uid;
    QString m_message;
    QString m_time;
    QDate m_startDate; // the start's date in its own time zone
    int m_shift = 0;   // days from that date to the local date of the start
};

void ComponentReader::read()
{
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
    if (hasProperty(m_component, ICAL_RECURRENCEID_PROPERTY)) {
        skip(tr("changes one occurrence of a recurring event (RECURRENCE-ID)"));
        return;
    }
    if (hasProperty(m_component, ICAL_EXDATE_PROPERTY)) {
        skip(tr("has exceptions (EXDATE)"));
        return;
    }
    if (hasProperty(m_component, ICAL_RDATE_PROPERTY)) {
        skip(tr("has extra dates (RDATE)"));
        return;
    }
    icalproperty *ruleProperty = icalcomponent_get_first_property(m_component, ICAL_RRULE_PROPERTY);
    if (!ruleProperty) {
        add(Daily, local.date());
        return;
    }
    if (icalcomponent_get_next_property(m_component, ICAL_RRULE_PROPERTY)) {
        skip(tr("has several recurrence rules"));
        return;
    }
    readRecurrence(icalproperty_get_rrule(ruleProperty));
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
        skip(tr("repeats with an interval other than 1 (%1)").arg(text));
        return;
    }
    if (rule.count != 0) {
        skip(tr("ends after a number of occurrences (%1)").arg(text));
        return;
    }
    if (!icaltime_is_null_time(rule.until)) {
        skip(tr("ends on a date (%1)").arg(text));
        return;
    }
    QList<short> weekdays = values(rule.by_day);
    for (const short day : weekdays) {
        if (icalrecurrencetype_day_position(day) != 0) {
            skip(tr("falls on the n-th weekday of a month or year (%1)").arg(text));
            return;
        }
    }
    if (rule.freq < ICAL_DAILY_RECURRENCE || rule.freq > ICAL_YEARLY_RECURRENCE) {
        // Secondly to hourly, or no frequency at all.
        skip(tr("a recurrence the items cannot hold (%1)").arg(text));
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
        skip(tr("a recurrence the items cannot hold (%1)").arg(text));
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
            skip(tr("counts days from the end of the month (%1)").arg(text));
            return;
        }
    }
    const QList<short> days = listedDays.isEmpty() ? QList<short>{short(m_startDate.day())} : listedDays;
    const QString acrossMonthEnd = tr("the local time moves it to another day of the month (%1)").arg(text);

    // Yearly by day of the month alone repeats in every month.
    if (rule.freq == ICAL_MONTHLY_RECURRENCE || (daysOfMonth && !months)) {
        // A shift across the 28th would show it in months where the event has no occurrence.
        for (const short day : days) {
            if (m_shift != 0 && (day + m_shift < 1 || day > 28 || day + m_shift > 28)) {
                skip(acrossMonthEnd);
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
                skip(acrossMonthEnd);
                return;
            }
            dates.append(QDate(2000, shifted.month(), shifted.day()));
        }
    }
    if (dates.isEmpty()) {
        skip(tr("falls on no day of the year (%1)").arg(text));
        return;
    }
    for (const QDate &date : dates)
        add(Yearly, date);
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

} // namespace

ItemCalendarReader::Result ItemCalendarReader::read(const QByteArray &text)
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

    if (cutOff || calendars.isEmpty() || other) {
        result.error = cutOff ? tr("The iCalendar text is cut off: a component has no END line.")
                              : tr("This is not iCalendar text: it holds no VCALENDAR.");
    } else {
        for (icalcomponent *calendar : calendars) {
            for (icalcomponent *component = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
                 component; component = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind kind = icalcomponent_isa(component);
                if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
                    ComponentReader(component, result).read();
            }
        }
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
