#pragma once

#include <QString>
#include <QTime>

#include <optional>

// The one reading of a Time text as a time of day, shared by the dialogs, the sort and the
// scheduler, so that 9:05 and 09:05 are the same time.
namespace ClockTime {

// Reads H:MM or HH:MM, optionally with :SS, optionally followed by A, P, AM or PM (any case,
// blanks allowed before it). Hours 0 to 23, or 0 to 12 with a marker; minutes and seconds two
// digits, 00 to 59. Anything else does not read.
std::optional<QTime> read(const QString &text);

// The stored form: "hh:mm", 24-hour, seconds dropped.
QString format(const QTime &time);

// read() then format(); no value when the text does not read.
std::optional<QString> normalise(const QString &text);

} // namespace ClockTime
