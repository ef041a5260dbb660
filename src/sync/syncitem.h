#pragma once

#include "item.h"

#include <QString>

#include <optional>

// One item as sync sees it: the file that holds it, which gives its kind and its date or day
// key, and its record. Two identical records of one file are two SyncItems that compare equal.
struct SyncItem
{
    QString fileName; // a bare item file name, e.g. 20010305.pdt or Mondays.pdt
    Item item;

    friend bool operator==(const SyncItem &, const SyncItem &) = default;
};

// The kind of an item file's name as ItemFileName makes them: 20010305.pdt (a real date),
// Mondays.pdt, Day_5.pdt (1 to 31), Yly_0305.pdt (a day that some year has). No value for any
// other name, Temp.pdt among them: such files are no calendar's.
std::optional<ItemKind> itemFileKind(const QString &fileName);
