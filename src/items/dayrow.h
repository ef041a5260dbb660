#pragma once

#include "dayfiles.h"
#include "item.h"

#include <QString>

#include <vector>

// The contents of one day-list row: icon index (the item's kind), text (Time), first sub-item
// (Message). A row of a repeating item's occurrence names it by the item's UID and the
// occurrence's recurrence id; its kind means nothing, as it lives in no item file.
struct DayRow
{
    ItemKind kind = Daily;
    QString time;
    QString message;
    QString seriesUid;
    QString recurrenceId;

    bool isOccurrence() const { return !seriesUid.isEmpty(); }

    friend bool operator==(const DayRow &, const DayRow &) = default;
};

// The rows of a date's four files, unsorted: dated, weekly, monthly, yearly, each in file order.
// Missing files add nothing.
std::vector<DayRow> readDayRows(const QString &dataDirectory, const DayFiles &files);

// Orders rows by time in place with the day list's exchange sort: for each i, every later j
// whose time is strictly earlier than row i's current time is exchanged with it. Equal times
// are never exchanged directly, so the order is not stable (10:00 A, 10:00 B, 09:00 C ends as
// C, B, A). A time that does not read as a clock time sorts after every readable one.
void sortRowsByTime(std::vector<DayRow> &rows);
