#pragma once

#include "itemfile.h"
#include "syncitem.h"

#include <QDir>
#include <QStringList>

// Every item of a data folder as "file hh:mm message", sorted: what the sync tests compare.
inline QStringList itemsOf(const QString &dir)
{
    QStringList result;
    for (const QString &file : QDir(dir).entryList({QStringLiteral("*.pdt")}, QDir::Files)) {
        if (!itemFileKind(file))
            continue;
        for (const Item &item : ReadItems(dir, file))
            result.append(file + QLatin1Char(' ') + item.Time + QLatin1Char(' ') + item.Message);
    }
    result.sort();
    return result;
}
