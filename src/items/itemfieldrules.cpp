#include "itemfieldrules.h"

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

std::array<QString, 4> optionCaptions(const QDate &date)
{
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
