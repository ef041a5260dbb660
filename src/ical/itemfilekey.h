#pragma once

#include "item.h"

#include <QDate>
#include <QString>

#include <optional>

// The dates an item file applies to, read back from its name: the one date of a dated file, a
// weekday, a day of the month, or a day of the year.
class ItemFileKey
{
public:
    // The key of a name that ItemFileName gives for some date, exactly so; none for any other
    // name (Temp.pdt, Day_05.pdt, Day_32.pdt, Yly_0230.pdt), which the program never reads.
    static std::optional<ItemFileKey> fromFileName(const QString &fileName);

    ItemKind kind() const { return m_kind; }
    QString fileName() const;
    // Whether the day list of this date shows the file's items.
    bool appliesTo(const QDate &date) const;
    // The first date from this one on that the file applies to; none when there is none
    // (a dated file of an earlier date).
    QDate firstOnOrAfter(const QDate &date) const;
    // A date the file applies to: for the recurring kinds, one in the leap year 2000.
    QDate sampleDate() const { return m_date; }

private:
    ItemFileKey(ItemKind kind, const QDate &date)
        : m_kind(kind), m_date(date)
    {
    }

    ItemKind m_kind;
    QDate m_date;
};
