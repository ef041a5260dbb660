#pragma once

#include "item.h"

#include <QDate>
#include <QString>

#include <array>

// The stems of the weekly files, indexed 0 to 6 from Sunday. Fixed: they never follow the locale.
inline const std::array<QString, 7> WeekdayFileNames = {
    QStringLiteral("Sundays"),   QStringLiteral("Mondays"), QStringLiteral("Tuesdays"),
    QStringLiteral("Wednesdays"), QStringLiteral("Thursdays"), QStringLiteral("Fridays"),
    QStringLiteral("Saturdays"),
};

// The years a dated file may be for: those of the calendar, which shows no day outside them.
constexpr int FirstItemYear = 100;
constexpr int LastItemYear = 9999;

// The WeekdayFileNames index of a date's weekday (0 = Sunday).
int weekdayIndex(const QDate &date);

// The bare name of the file that holds the items of this kind that apply on this date:
// Daily 20010305.pdt, Weekly Mondays.pdt, Monthly Day_5.pdt, Yearly Yly_0305.pdt.
// A kind beyond Yearly is taken as Yearly.
QString ItemFileName(ItemKind kind, const QDate &date);
