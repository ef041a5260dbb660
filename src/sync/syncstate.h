#pragma once

#include "syncdecision.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// What sync remembers between runs, beside the items in the data folder (Sync.json): the
// calendar, its sync token, and per event on the server its UID, ETag and what both sides
// held. Events the item format cannot hold are listed too, so that the status can name them
// every time without fetching them again.
class SyncState
{
public:
    struct Entry
    {
        QString uid;
        QByteArray etag;
        bool onServer = true;
        std::optional<SyncItem> item; // none: an event left on the server, unheld
        QString reason;               // why it is not held

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The calendar's address; a state of another calendar is no base for this one.
    QString calendar;
    QByteArray syncToken;
    QMap<QString, Entry> events; // by the event's path on the server
    // The highest Purge bound of the data folder seen (a dated file name): the events of items in
    // files below it were removed here on purpose, and stay on the server and off this computer.
    QString purgedBefore;

    // Reads the data folder's state. A missing file is an empty state; a damaged one too, with
    // its reason in *error, so that the next sync starts over rather than trusting half of it.
    static SyncState load(const QString &dataDirectory, QString *error = nullptr);
    // Writes the whole file or nothing (its own temporary file, then a rename). False with the
    // reason in *error when it could not be written.
    bool save(const QString &dataDirectory, QString *error = nullptr) const;

    friend bool operator==(const SyncState &, const SyncState &) = default;
};

inline const QString SyncStateFileName = QStringLiteral("Sync.json");
