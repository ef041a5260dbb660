/*
 * Turns sync's memory into a JSON file in the data folder and back. save() leaves out values that
 * load() fills in by default, so the two must change together, and a layout that older files do
 * not fit needs a new FormatVersion.
 */
#include "syncstate.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr int FormatVersion = 1;

QString statePath(const QString &dataDirectory)
{
    return dataDirectory + QLatin1Char('/') + SyncStateFileName;
}

} // namespace

SyncState SyncState::load(const QString &dataDirectory, QString *error)
{
    QFile file(statePath(dataDirectory));
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is not there is the normal first run and reports nothing; one that exists
        // but cannot be opened does. *error is left untouched otherwise, so the caller must pass
        // it in empty.
        if (file.exists() && error)
            *error = file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = document.object();
    // toInt() gives 0 for a version that is absent or not a number, and a document that is no
    // object gives an empty root, so both are refused here along with other versions.
    if (parseError.error != QJsonParseError::NoError || root.value(QStringLiteral("version")).toInt() != FormatVersion) {
        if (error)
            *error = QCoreApplication::translate("Sync", "%1 is damaged; the next sync starts over")
                         .arg(SyncStateFileName);
        return {};
    }

    SyncState state;
    state.calendar = root.value(QStringLiteral("calendar")).toString();
    state.syncToken = root.value(QStringLiteral("syncToken")).toString().toUtf8();
    state.purgedBefore = root.value(QStringLiteral("purgedBefore")).toString();
    for (const QJsonValue &value : root.value(QStringLiteral("events")).toArray()) {
        const QJsonObject event = value.toObject();
        const QString href = event.value(QStringLiteral("href")).toString();
        // The href is the key in events, so an entry without one has no place there.
        if (href.isEmpty())
            continue;
        Entry entry;
        entry.uid = event.value(QStringLiteral("uid")).toString();
        entry.etag = event.value(QStringLiteral("etag")).toString().toUtf8();
        // Absent means true, since save() writes only false.
        entry.onServer = event.value(QStringLiteral("onServer")).toBool(true);
        entry.reason = event.value(QStringLiteral("reason")).toString();
        // The presence of "file" alone tells a held event from an unheld one.
        if (event.contains(QStringLiteral("file"))) {
            entry.item = SyncItem{event.value(QStringLiteral("file")).toString(),
                                  {event.value(QStringLiteral("time")).toString(),
                                   event.value(QStringLiteral("message")).toString()}};
        }
        // Of two entries with the same href, the later one wins.
        state.events.insert(href, entry);
    }
    return state;
}

bool SyncState::save(const QString &dataDirectory, QString *error) const
{
    QJsonArray list;
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
        QJsonObject event{{QStringLiteral("href"), it.key()},
                          {QStringLiteral("uid"), it->uid},
                          {QStringLiteral("etag"), QString::fromUtf8(it->etag)}};
        if (!it->onServer)
            event.insert(QStringLiteral("onServer"), false);
        if (it->item) {
            event.insert(QStringLiteral("file"), it->item->fileName);
            event.insert(QStringLiteral("time"), it->item->item.Time);
            event.insert(QStringLiteral("message"), it->item->item.Message);
        } else {
            // Written only for an event without an item; a held one loads with an empty reason.
            event.insert(QStringLiteral("reason"), it->reason);
        }
        list.append(event);
    }
    QJsonObject root{{QStringLiteral("version"), FormatVersion},
                     {QStringLiteral("calendar"), calendar},
                     {QStringLiteral("syncToken"), QString::fromUtf8(syncToken)},
                     {QStringLiteral("events"), list}};
    if (!purgedBefore.isEmpty())
        root.insert(QStringLiteral("purgedBefore"), purgedBefore);

    // QSaveFile writes beside the file under a name of its own, never the items' Temp.pdt.
    QSaveFile file(statePath(dataDirectory));
    // Nothing replaces the old file until commit() renames the new one over it. If a step before
    // that fails, the temporary file is dropped and the previous state stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
