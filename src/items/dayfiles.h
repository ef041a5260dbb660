#pragma once

#include "item.h"

#include <QDate>
#include <QString>

#include <array>

// The four item file names of one date, one per ItemKind.
class DayFiles
{
public:
    DayFiles() = default;
    explicit DayFiles(const QDate &date);

    // The file of a kind; a kind beyond Yearly picks the Yearly file.
    const QString &operator[](ItemKind kind) const;
    QDate date() const { return m_date; }

    friend bool operator==(const DayFiles &, const DayFiles &) = default;

private:
    std::array<QString, 4> m_names;
    QDate m_date;
};
