#pragma once

#include <QString>

#include <cstdint>
#include <exception>

// A numbered error of the calendar control: misuse reported to the code that caused it.
class CalendarError : public std::exception
{
public:
    static constexpr std::int32_t ErrorValueOutOfRange = std::int32_t(0x80040002u);
    static constexpr std::int32_t ErrorValueChangeRefused = std::int32_t(0x80040003u);
    // Not one of the message table's errors: an index outside 1 to 31 (DayBold, DayItalic).
    static constexpr std::int32_t ErrorSubscriptOutOfRange = 9;
    // A cell size of zero met where a cell is computed from a point.
    static constexpr std::int32_t ErrorDivisionByZero = 11;

    CalendarError(std::int32_t number, QString source, QString description);

    std::int32_t number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    std::int32_t m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};
