#pragma once

#include <QString>

// The number at the start of a text, the way the year box is read: blanks anywhere are skipped,
// then the longest leading run of an optional sign, digits and one decimal point is taken.
// A text without such a run reads as 0.
class LeadingNumber
{
public:
    static double read(const QString &text);
};
