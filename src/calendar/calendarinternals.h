#pragma once

#include <QDate>
#include <QString>

// What the calendar's source files share: the date range and how input errors end.
namespace CalendarInternals {

inline const QString ValueProperty = QStringLiteral("Value");

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

inline bool inYearRange(double year)
{
    return year >= MinYear && year <= MaxYear;
}

inline bool inYearRange(const QDate &date)
{
    return date.isValid() && inYearRange(date.year());
}

// An error raised while the user works the control ends that piece of input: the date stays as
// far as it got, and nothing reaches Qt's event loop.
template<typename Handler>
void endQuietly(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

} // namespace CalendarInternals
