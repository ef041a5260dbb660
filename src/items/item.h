#pragma once

#include <QString>

// The recurrence of an item; also the icon index of its row in the day list.
enum ItemKind : int { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// One reminder: a time text "hh:mm" and a one-line message. Its kind and date follow
// from the file it lives in.
struct Item
{
    QString Time;
    QString Message;

    friend bool operator==(const Item &, const Item &) = default;
};
