#pragma once

// The repeating items of the benches: every kind of rule, most of them started years ago, some
// zoned, some ending by a count, each with three reminders.
//
// BENCH_KIND=0..5 makes every item of one kind (daily, weekdays, fortnightly, last Friday, the
// 31st, 29 February); BENCH_NO_COUNT=1 leaves out the items that end by a count.

#include "repeatingitem.h"

#include <QStringList>

inline RepeatingItem itemNumber(int number)
{
    using Frequency = RepeatRule::Frequency;
    RepeatRule rule;
    const int kind = qEnvironmentVariableIsEmpty("BENCH_KIND") ? number % 6 : qEnvironmentVariableIntValue("BENCH_KIND");
    switch (kind) {
    case 0:
        rule.frequency = Frequency::Daily;
        break;
    case 1:
        rule.frequency = Frequency::Weekly;
        rule.weekdays = {1, 2, 3, 4, 5};
        break;
    case 2:
        rule.frequency = Frequency::Weekly;
        rule.weekdays = {3};
        rule.interval = 2;
        break;
    case 3:
        rule.frequency = Frequency::Monthly;
        rule.weekdays = {5};
        rule.weekdayOrdinal = -1;
        break;
    case 4:
        rule.frequency = Frequency::Monthly;
        rule.monthDay = 31;
        break;
    case 5:
        rule.frequency = Frequency::Yearly;
        rule.month = 2;
        rule.monthDay = 29;
        break;
    }
    if (number % 10 == 7 && qEnvironmentVariableIsEmpty("BENCH_NO_COUNT"))
        rule.count = 5000; // counted from the start, however far back it lies
    static const QStringList zones{QString(), QString(), QStringLiteral("Europe/Berlin"), QStringLiteral("America/New_York"),
                                   QStringLiteral("UTC")};
    QString error;
    const auto item = RepeatingItem::create({QStringLiteral("bench-%1").arg(number), QStringLiteral("Item %1").arg(number),
                                             QDate(2000 + number % 25, 1 + number % 12, 1), QTime(number % 24, number % 60),
                                             zones[number % zones.size()], rule,
                                             {ReminderOffset{}, ReminderOffset{0, 900}, ReminderOffset{number % 3, 0}}},
                                            &error);
    if (!item)
        qFatal("%s", qPrintable(error));
    return *item;
}
