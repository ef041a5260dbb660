/*
 * Strips the blanks, measures the longest numeric run from the start and converts just that run:
 * "-1 2.5.7x" is squeezed to "-12.5.7x" and reads as -12.5.
 */
#include "leadingnumber.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double LeadingNumber::read(const QString &text)
{
    QString squeezed;
    squeezed.reserve(text.size());
    for (QChar c : text) {
        if (!isBlank(c))
            squeezed.append(c);
    }

    qsizetype end = 0;
    if (end < squeezed.size() && (squeezed[end] == QLatin1Char('+') || squeezed[end] == QLatin1Char('-')))
        ++end;
    bool digits = false;
    bool point = false;
    // Stops at the first character that cannot continue the number, a second point included; end
    // is then the run's length.
    for (; end < squeezed.size(); ++end) {
        const QChar c = squeezed[end];
        if (isDigit(c))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // A sign or point without a digit, such as "-.", is no number.
    if (!digits)
        return 0.0;
    // The C locale reads "5." and ".5" alike; the run holds nothing else.
    return QStringView(squeezed).left(end).toDouble();
}
