#pragma once

#include <QString>

// The number in the year box's text. Blanks (spaces, tabs, line feeds) are skipped wherever they
// stand; the longest leading decimal number of the rest is read: an optional sign, digits and
// one optional decimal point ("12abc" is 12, "1.5.3" is 1.5). A text without one reads as 0.
class YearBoxNumber
{
public:
    explicit YearBoxNumber(const QString &text);

    double value() const { return m_value; }

    // The nearest whole number, halves to the even one (1999.5 is 2000, 2000.5 is 2000); a number
    // beyond the int range gives the nearest int.
    int rounded() const;

private:
    double m_value = 0;
};
