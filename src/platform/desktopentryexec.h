#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The Exec key of a desktop entry, both ways.
//
// A value travels through two layers. Quoting: every argument is put in double quotes, with ",
// `, $ and \ preceded by a backslash, and a literal % written %%. Then the string escaping of the
// file format, which doubles every backslash (and writes \s \n \t \r). So a $ in an argument is
// \\$ in the file and a backslash is four of them.
//
// Arguments holding control characters (a newline, a tab, DEL, C1 codes) or broken UTF-16 are
// refused: launchers disagree about them, and an argument must never be able to turn into a
// second line or a second command.
namespace DesktopEntryExec {

// True when the argument can be written into an Exec value and read back unchanged.
bool isWritable(const QString &argument);

// The argument in double quotes with its escapes and %% (the quoting layer only).
std::optional<QString> quoteArgument(const QString &argument);

// The value to write after "Exec=": each argument quoted, joined by blanks, string-escaped.
// Nothing when there are no arguments or one of them is not writable.
std::optional<QString> execValue(const QStringList &arguments);

// The string escaping of the file format: \ becomes \\, and control blanks \n \t \r.
QString escapeString(const QString &text);

// Undoes escapeString; nothing for an unknown escape or a backslash at the end.
std::optional<QString> unescapeString(const QString &value);

// The argument list a launcher runs for an Exec value as it stands in the file (after the "=").
// Strict: nothing for an unclosed quote, an unknown escape, a reserved character outside
// quotes, or a field code other than %% (our entries carry none).
std::optional<QStringList> parse(const QString &value);

} // namespace DesktopEntryExec
