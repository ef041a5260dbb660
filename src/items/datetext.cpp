/*
 * Formats dates through a default-constructed QLocale, so the default locale supplies the day and
 * month names.
 */
#include "datetext.h"

#include <QLocale>

namespace DateText {

QString longDate(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("dddd, dd MMM yyyy"));
}

QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("dd MMM yyyy"));
}

} // namespace DateText
