#pragma once

#include <QDate>
#include <QString>

// The program's date texts, with the day and month names of the default locale.
namespace DateText {

// "dddd, dd MMM yyyy", as in Sunday, 21 Nov 1999: the date label above the day list.
QString longDate(const QDate &date);

// "dd MMM yyyy", as in 21 Nov 1999: the purge messages.
QString shortDate(const QDate &date);

} // namespace DateText
