/*
 * Maps file names to keys and back, with ItemFileName as the one authority on names. fromFileName
 * proposes a key from the pattern and keeps it only if it gives the same name again; appliesTo and
 * firstOnOrAfter rest on names too, so a change to ItemFileName reaches all three.
 */
#include "itemfilekey.h"

#include "itemfilename.h"

#include <QRegularExpression>

std::optional<ItemFileKey> ItemFileKey::fromFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(\\d{4})(\\d\\d)(\\d\\d)|([A-Za-z]+)|Day_(\\d{1,2})|Yly_(\\d\\d)(\\d\\d))\\.pdt$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    std::optional<ItemFileKey> key;
    if (match.hasCaptured(1)) {
        key = ItemFileKey(Daily, QDate(number(1), number(2), number(3)));
    } else if (match.hasCaptured(4)) {
        for (int weekday = 0; weekday < 7; ++weekday) {
            if (match.captured(4) == WeekdayFileNames[weekday])
                key = ItemFileKey(Weekly, QDate(2000, 1, 2).addDays(weekday)); // 2 January 2000: a Sunday
        }
    } else if (match.hasCaptured(5)) {
        // January has 31 days, so each day of the month up to 31 makes a valid date.
        key = ItemFileKey(Monthly, QDate(2000, 1, number(5)));
    } else {
        // 2000 is a leap year, so Yly_0229.pdt gives a valid date.
        key = ItemFileKey(Yearly, QDate(2000, number(6), number(7)));
    }
    // The round trip refuses invalid dates and names the program would never look up.
    if (!key || !key->m_date.isValid() || key->fileName() != fileName)
        return std::nullopt;
    return key;
}

QString ItemFileKey::fileName() const
{
    return ItemFileName(m_kind, m_date);
}

bool ItemFileKey::appliesTo(const QDate &date) const
{
    return ItemFileName(m_kind, date) == fileName();
}

QDate ItemFileKey::firstOnOrAfter(const QDate &date) const
{
    if (m_kind == Daily)
        return m_date >= date ? m_date : QDate();
    // 29 February comes back within eight years (2096, then 2104); every other day sooner.
    const QDate end = date.addYears(9);
    // Tries each day in turn: for Day_31.pdt and 1 April 2025 the first match is 31 May.
    for (QDate day = date; day < end; day = day.addDays(1)) {
        if (appliesTo(day))
            return day;
    }
    return {};
}
