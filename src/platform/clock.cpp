/*
 * Reads the system's local time and starts the manual clock.
 */
#include "clock.h"

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{
}
