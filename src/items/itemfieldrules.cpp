/*
 * Turns raw time and message text into what an item may hold, and builds the captions for a date.
 * checkFields runs both filters itself, so text that never passed through a dialog meets the same
 * rules; it then trims the message, has ClockTime normalise the time and stops at the first
 * refusal. notice() maps that refusal to its text.
 */
#include "itemfieldrules.h"

#include "clocktime.h"
#include "datetext.h"
#include "itemfilename.h"

#include <QLocale>

namespace ItemFieldRules {

QString filterTimeInput(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        c = c.toUpper();
        if (c == QLatin1Char('.'))
            c = QLatin1Char(':');
        // Plain ASCII comparisons keep digits of other scripts out. "9.30 pm" becomes "9:30P": the
        // blank and the M fall away.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':')
            || c == QLatin1Char('A') || c == QLatin1Char('P'))
            kept += c;
    }
    return kept;
}

QString filterMessageInput(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator
                             || c == QChar::ParagraphSeparator;
        if (control && c != QLatin1Char('\t'))
            continue;
        if (c != QLatin1Char('"')) {
            kept += c;
            continue;
        }
        // Looks at kept, not text, so a control character dropped just before the quote has no
        // say. In ("Bob") the first quote follows a bracket and opens, the second follows b and
        // closes.
        const bool opens = kept.isEmpty() || kept.back().isSpace()
                           || QStringView(u"([{\u201C\u2018").contains(kept.back());
        kept += QChar(opens ? 0x201C : 0x201D);
    }
    return kept;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString CheckedFields::notice() const
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::TimeBlank:
        return TimeBlank;
    case Refusal::InvalidTime:
        return InvalidTime;
    case Refusal::MessageBlank:
        return MessageBlank;
    }
    return {};
}

CheckedFields checkFields(const QString &time, const QString &message)
{
    CheckedFields fields;
    fields.time = filterTimeInput(time);
    fields.message = trimBlanks(filterMessageInput(message));
    // Tests the raw text, not the filtered one: "xyz" filters to nothing, yet it is not blank and
    // goes on to ClockTime::normalise.
    if (time.trimmed().isEmpty()) {
        fields.refusal = CheckedFields::Refusal::TimeBlank;
        return fields;
    }
    // A time that does not read is never stored: the list's sort and the reminders read it.
    const auto normal = ClockTime::normalise(fields.time);
    if (!normal) {
        fields.refusal = CheckedFields::Refusal::InvalidTime;
        return fields;
    }
    fields.time = *normal;
    if (fields.message.isEmpty())
        fields.refusal = CheckedFields::Refusal::MessageBlank;
    return fields;
}

std::array<QString, 4> optionCaptions(const QDate &date)
{
    // QString::number ignores the locale and pads nothing: the fifth gives "5", not "05".
    const QString day = QString::number(date.day());
    return {
        QStringLiteral("On ") + DateText::longDate(date) + QStringLiteral(" Only"),
        QStringLiteral("On Every ") + WeekdayFileNames[weekdayIndex(date)],
        QStringLiteral("On Day ") + day + QStringLiteral(" of Every Month"),
        QStringLiteral("On Day ") + day + QStringLiteral(" of ")
            + QLocale().toString(date, QStringLiteral("MMMM")) + QStringLiteral(" Every Year"),
    };
}

} // namespace ItemFieldRules
