// The days the host marks and the day framed as today.
#include "calendar.h"

#include "calendaraccessible.h"

#include <QAccessible>

void Calendar::setMarkedDays(const QSet<QDate> &days)
{
    // An equal set stops here, which saves a full repaint and the accessibility events for the
    // cells.
    if (days == m_marked)
        return;
    m_marked = days;
    Refresh();
    announceMarks();
}

QSet<QDate> Calendar::markedDays() const
{
    return m_marked;
}

bool Calendar::isMarked(const QDate &date) const
{
    return m_marked.contains(date);
}

void Calendar::setMarkedDayDescription(const QString &text)
{
    m_markedDescription = text;
}

QString Calendar::markedDayDescription() const
{
    // Tests for null, not empty: a null text brings back the default, while an empty one that is
    // not null is kept.
    return m_markedDescription.isNull() ? tr("Has reminders") : m_markedDescription;
}

void Calendar::setToday(const QDate &date)
{
    if (date == m_today)
        return;
    m_today = date;
    Refresh();
}

QDate Calendar::today() const
{
    // Without a valid date set, the system date is read at each call, so the answer moves on at
    // midnight.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

// Every day cell may have changed its description.
void Calendar::announceMarks()
{
    // The cast also gives null when there is no interface at all, and then there is nobody to
    // tell.
    auto *table = dynamic_cast<CalendarAccessible *>(QAccessible::queryAccessibleInterface(this));
    if (!table)
        return;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            if (QAccessibleInterface *cell = table->cell(row, column)) {
                QAccessibleEvent event(cell, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}
