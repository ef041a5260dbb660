/*
 * Builds all four names once from the date, so that looking one up by kind merely indexes an
 * array.
 */
#include "dayfiles.h"

#include "itemfilename.h"

DayFiles::DayFiles(const QDate &date)
    : m_date(date)
{
    for (int kind = Daily; kind <= Yearly; ++kind)
        m_names[kind] = ItemFileName(ItemKind(kind), date);
}

const QString &DayFiles::operator[](ItemKind kind) const
{
    return m_names[(kind >= Daily && kind <= Yearly) ? kind : Yearly];
}
