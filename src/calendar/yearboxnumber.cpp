#include "yearboxnumber.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>

YearBoxNumber::YearBoxNumber(const QString &text)
{
    QByteArray number;
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if (number.isEmpty() && !digits && (c == u'+' || c == u'-')) {
            number += char(c.unicode());
        } else if (c >= u'0' && c <= u'9') {
            number += char(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits) {
        // Read in the C locale whatever the user's (which may want a decimal comma); a number too
        // large for a double reads as infinity, one too small as zero or nearly so.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        m_value = strtod_l(number.constData(), nullptr, cLocale);
    }
}

int YearBoxNumber::rounded() const
{
    const double whole = std::floor(m_value);
    const double fraction = m_value - whole;
    double result = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        result = whole + 1;
    if (result <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (result >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(result);
}
