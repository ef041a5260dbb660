/*
 * Turns an item kind and a date into a bare file name, with the extension added at the end.
 */
#include "itemfilename.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

int weekdayIndex(const QDate &date)
{
    return date.dayOfWeek() % 7; // Qt counts Monday 1 to Sunday 7
}

QString ItemFileName(ItemKind kind, const QDate &date)
{
    const QString extension = QStringLiteral(".pdt");
    switch (kind) {
    case Daily:
        // Padding the year to four digits keeps dated names in date order when compared as text,
        // as Purge does: year 987 gives 0987.
        return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + twoDigits(date.month())
               + twoDigits(date.day()) + extension;
    case Weekly:
        return WeekdayFileNames[weekdayIndex(date)] + extension;
    case Monthly:
        return QStringLiteral("Day_") + QString::number(date.day()) + extension;
    case Yearly:
    default:
        return QStringLiteral("Yly_") + twoDigits(date.month()) + twoDigits(date.day()) + extension;
    }
}
