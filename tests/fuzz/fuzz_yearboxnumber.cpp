// The year box's number reading, on any text, against an independent reading: drop the blanks,
// take the longest leading [sign][digits][.digits], and let the C library convert it. Rounding
// must be the C library's round-half-to-even, brought into the int range.
#include "fuzzcheck.h"
#include "yearboxnumber.h"

#include <QRegularExpression>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

double reference(const QString &text)
{
    QString squeezed = text;
    squeezed.remove(u' ').remove(u'\t').remove(u'\n');
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?"));
    const QString prefix = number.match(squeezed).captured(0);
    if (!prefix.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return 0;
    return std::strtod(prefix.toLatin1().constData(), nullptr);
}

int referenceRounded(double value)
{
    const double whole = std::nearbyint(value); // the default rounding: halves to even
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const YearBoxNumber number(text);
    FUZZ_CHECK(!std::isnan(number.value()));
    FUZZ_CHECK(number.value() == reference(text));
    FUZZ_CHECK(number.rounded() == referenceRounded(number.value()));
    return 0;
}
