/*
 * Keeps a list of origins as JSON in the data folder. add reads the whole list through load,
 * appends what is new and writes the whole list back, so a field that load does not read is lost
 * at the next write. The field names in the two must stay the same.
 */
#include "itemorigins.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace ItemOrigins {

namespace {

QString pathOf(const QString &dataDirectory)
{
    return dataDirectory + QLatin1Char('/') + FileName;
}

// An origin counts as known only when all four fields match, so one UID may stand with several
// items.
QString keyOf(const Origin &o)
{
    return o.uid + QLatin1Char('\n') + o.fileName + QLatin1Char('\n') + o.item.Time + QLatin1Char('\n') + o.item.Message;
}

} // namespace

QList<Origin> load(const QString &dataDirectory)
{
    QFile file(pathOf(dataDirectory));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Origin> origins;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        const Origin origin{o.value(QStringLiteral("uid")).toString(), o.value(QStringLiteral("file")).toString(),
                            {o.value(QStringLiteral("time")).toString(), o.value(QStringLiteral("message")).toString()}};
        // A missing field reads as an empty string, so an entry without a UID or file is passed
        // over.
        if (!origin.uid.isEmpty() && !origin.fileName.isEmpty())
            origins.append(origin);
    }
    return origins;
}

bool add(const QString &dataDirectory, const QList<Origin> &origins, QString *error)
{
    QList<Origin> all = load(dataDirectory);
    const qsizetype before = all.size();
    QSet<QString> known;
    for (const Origin &origin : std::as_const(all))
        known.insert(keyOf(origin));
    for (const Origin &origin : origins) {
        if (!origin.uid.isEmpty() && !known.contains(keyOf(origin))) {
            known.insert(keyOf(origin));
            all.append(origin);
        }
    }
    // Nothing new means no write, so adding the same origins again leaves the file as it is.
    if (all.size() == before)
        return true;
    QJsonArray list;
    for (const Origin &o : std::as_const(all))
        list.append(QJsonObject{{QStringLiteral("uid"), o.uid},
                                {QStringLiteral("file"), o.fileName},
                                {QStringLiteral("time"), o.item.Time},
                                {QStringLiteral("message"), o.item.Message}});
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failure before
    // that leaves the old list whole.
    QSaveFile file(pathOf(dataDirectory));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("items"), list}}).toJson()) < 0
        || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ItemOrigins
