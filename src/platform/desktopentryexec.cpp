/*
 * Turns an argument list into the value of an Exec key and back. execValue quotes each argument by
 * itself, joins them with blanks and escapes the joined text once; parse undoes this in the
 * opposite order, unescaping the whole value before it splits and unquotes. A failure at any step
 * gives nullopt for the whole value, so a caller never gets part of a list. No function keeps
 * anything between calls that a later one depends on.
 */
#include "desktopentryexec.h"

namespace DesktopEntryExec {

namespace {

// Characters that may stand in an argument only when it is quoted.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Inside double quotes these four need a backslash.
bool needsBackslash(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

} // namespace

bool isWritable(const QString &argument)
{
    if (!argument.isValidUtf16())
        return false;
    for (const QChar c : argument) {
        // Works on single UTF-16 units: half of a surrogate pair has a category of its own and
        // passes, the pairing having been checked above.
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QString> quoteArgument(const QString &argument)
{
    if (!isWritable(argument))
        return std::nullopt;
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    for (const QChar c : argument) {
        // The branches add only the prefix; the character itself follows in every case. So 5%$
        // becomes "5%%\$" with its quotes.
        if (needsBackslash(c))
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

std::optional<QString> execValue(const QStringList &arguments)
{
    // The first argument names the program and must not be empty. Later ones may be: they are
    // written as "" and parse gives them back.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    QStringList quoted;
    for (const QString &argument : arguments) {
        const auto one = quoteArgument(argument);
        if (!one)
            return std::nullopt;
        quoted += *one;
    }
    // Escaping comes last because it must also double the backslashes that quoting put in: a$b is
    // quoted as "a\$b" and leaves here as "a\\$b".
    return escapeString(quoted.join(u' '));
}

QString escapeString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    bool leading = true;
    for (const QChar c : text) {
        // Readers of the format drop blanks after the "=", so those at the start are written \s.
        // Blanks after the first other character stay: two blanks, a, blank, b give \s\sa b.
        if (c == u' ' && leading) {
            escaped += QLatin1String("\\s");
            continue;
        }
        leading = false;
        switch (c.unicode()) {
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        case u'\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::optional<QString> unescapeString(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\') {
            text += c;
            continue;
        }
        // Steps onto the letter after the backslash; the loop's own ++i then moves past it.
        if (++i == value.size())
            return std::nullopt;
        switch (value.at(i).unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        case u'\\': text += u'\\'; break;
        default: return std::nullopt;
        }
    }
    return text;
}

std::optional<QStringList> parse(const QString &value)
{
    const auto decoded = unescapeString(value);
    if (!decoded)
        return std::nullopt;
    const QString &s = *decoded;
    const qsizetype n = s.size();

    QStringList arguments;
    QString current;
    // Kept apart from current being empty, so that "" counts as an argument.
    bool inArgument = false;
    bool inQuotes = false;

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        // Tested before the quotes, so %% means one percent inside and outside them.
        if (c == u'%') {
            // A field code; the only one we read is the literal percent.
            if (i + 1 >= n || s.at(i + 1) != u'%')
                return std::nullopt;
            current += u'%';
            inArgument = true;
            ++i;
        } else if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\') {
                if (i + 1 >= n || !needsBackslash(s.at(i + 1)))
                    return std::nullopt;
                current += s.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ') {
            // A run of blanks ends one argument and adds no empty ones.
            if (inArgument) {
                arguments += current;
                current.clear();
                inArgument = false;
            }
        } else if (c == u'"') {
            // A quote may also open in the middle of an argument: a"b c"d is the single argument
            // ab cd.
            inQuotes = true;
            inArgument = true;
        } else if (isReserved(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    // The last argument has no blank behind it to end it.
    if (inArgument)
        arguments += current;
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

} // namespace DesktopEntryExec
