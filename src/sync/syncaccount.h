#pragma once

#include <QString>
#include <QUrl>

// The calendar the items sync with, in the [sync] group of the settings file. No password here.
struct SyncAccount
{
    QUrl server;          // as the user gave it: discovery starts there
    QString user;
    QUrl calendar;        // the chosen calendar collection
    QString calendarName; // its display name, for the dialog and messages

    bool isSet() const; // a calendar and a user: sync is on
    static SyncAccount load(const QString &settingsFile);
    bool save(const QString &settingsFile, QString *error = nullptr) const;
    static bool clear(const QString &settingsFile, QString *error = nullptr); // sync off
};
