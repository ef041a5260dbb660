#pragma once

#include "item.h"

#include <QList>
#include <QMultiHash>
#include <QString>

// Which calendar event each imported item came from (its UID), kept in the data folder, so that
// sync takes the items for that event on the server rather than sending them up as new ones.
// One event may have given several items (several weekdays, a daily one).
namespace ItemOrigins {

inline const QString FileName = QStringLiteral("Imported.json");

struct Origin
{
    QString uid;
    QString fileName;
    Item item;

    friend bool operator==(const Origin &, const Origin &) = default;
};

// Adds these (those without a UID are left out), keeping what the file held; false with the
// reason in *error where it cannot be written.
bool add(const QString &dataDirectory, const QList<Origin> &origins, QString *error = nullptr);
// Everything recorded; a missing or damaged file records nothing.
QList<Origin> load(const QString &dataDirectory);

} // namespace ItemOrigins
