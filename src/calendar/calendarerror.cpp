/*
 * Fills the error, keeping the description also as UTF-8 bytes, so the pointer what() returns
 * lasts as long as the error.
 */
#include "calendarerror.h"

CalendarError::CalendarError(std::int32_t number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}
