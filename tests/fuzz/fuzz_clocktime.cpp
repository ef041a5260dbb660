// The one clock-time conversion, on any text: a time that reads gives the stored "hh:mm" form,
// which reads again as the same hour and minute and is its own normal form. Plain ASCII texts are
// also read by an independent regular expression of the documented grammar, and must agree.
#include "clocktime.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// H:MM or HH:MM, optional :SS, optional A/P/AM/PM after optional blanks; blanks around the whole.
std::optional<QTime> reference(const QString &text)
{
    static const QRegularExpression grammar(
        QStringLiteral("^[ \\t\\n\\v\\f\\r]*([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?"
                       "(?:[ \\t\\n\\v\\f\\r]*(AM|PM|A|P))?[ \\t\\n\\v\\f\\r]*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.hasCaptured(3) ? match.captured(3).toInt() : 0;
    const QString marker = match.captured(4).toUpper();
    if (minute > 59 || second > 59)
        return std::nullopt;
    if (marker.isEmpty()) {
        if (hour > 23)
            return std::nullopt;
    } else {
        if (hour > 12)
            return std::nullopt;
        hour = hour % 12 + (marker.startsWith(u'P') ? 12 : 0);
    }
    return QTime(hour, minute, second);
}

bool isStoredForm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return form.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QTime> time = ClockTime::read(text);
    const std::optional<QString> normal = ClockTime::normalise(text);
    FUZZ_CHECK(time.has_value() == normal.has_value());
    if (isAscii(text))
        FUZZ_CHECK(time == reference(text));
    if (!time)
        return 0;

    FUZZ_CHECK(time->isValid());
    FUZZ_CHECK(isStoredForm(*normal));
    const std::optional<QTime> again = ClockTime::read(*normal);
    FUZZ_CHECK(again && again->hour() == time->hour() && again->minute() == time->minute()
               && again->second() == 0);
    FUZZ_CHECK(ClockTime::normalise(*normal) == normal);
    FUZZ_CHECK(ClockTime::read(QStringLiteral("  ") + text + QStringLiteral(" \t")) == time);
    return 0;
}
