/*
 * Reads a time text from both ends: the marker is cut from the end first, then hour, minute and
 * optional seconds are taken from the front, and anything left over makes the text unreadable.
 * normalise joins read and format, so 9:05 pm becomes 21:05.
 */
#include "clocktime.h"

namespace ClockTime {

namespace {

// QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would give wrong
// numbers.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Two digits at pos; -1 when there are not two.
int twoDigits(const QString &s, qsizetype pos)
{
    if (pos + 2 > s.size() || !isDigit(s[pos]) || !isDigit(s[pos + 1]))
        return -1;
    return (s[pos].unicode() - '0') * 10 + (s[pos + 1].unicode() - '0');
}

} // namespace

std::optional<QTime> read(const QString &text)
{
    QString s = text.trimmed().toUpper();

    // Trailing A, P, AM or PM.
    enum { None, Am, Pm } marker = None;
    if (s.endsWith(QLatin1String("AM")) || s.endsWith(QLatin1String("PM"))) {
        marker = s.endsWith(QLatin1String("AM")) ? Am : Pm;
        s.chop(2);
    } else if (s.endsWith(QLatin1Char('A')) || s.endsWith(QLatin1Char('P'))) {
        marker = s.endsWith(QLatin1Char('A')) ? Am : Pm;
        s.chop(1);
    }
    // Blanks before the marker are now at the end; left there, they would fail the length check
    // below.
    if (marker != None)
        s = s.trimmed();

    // Hour: one or two digits, then a colon.
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon < 1 || colon > 2)
        return std::nullopt;
    int hour = 0;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        hour = hour * 10 + (s[i].unicode() - '0');
    }
    const int minute = twoDigits(s, colon + 1);
    if (minute < 0 || minute > 59)
        return std::nullopt;

    int second = 0;
    // Just past the minutes: in 9:05:30 the colon is at 1, so end is 4, then 7, the length of the
    // text.
    qsizetype end = colon + 3;
    if (end < s.size()) {
        if (s[end] != QLatin1Char(':'))
            return std::nullopt;
        second = twoDigits(s, end + 1);
        if (second < 0 || second > 59)
            return std::nullopt;
        end += 3;
    }
    if (end != s.size())
        return std::nullopt;

    if (marker == None) {
        if (hour > 23)
            return std::nullopt;
    } else {
        if (hour > 12)
            return std::nullopt;
        // Twelve counts as 0 before the afternoon is added: 12 AM is 0, 12 PM 12, 1 PM 13.
        if (hour == 12)
            hour = 0;
        if (marker == Pm)
            hour += 12;
    }
    return QTime(hour, minute, second);
}

QString format(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

std::optional<QString> normalise(const QString &text)
{
    const auto time = read(text);
    if (!time)
        return std::nullopt;
    return format(*time);
}

} // namespace ClockTime
