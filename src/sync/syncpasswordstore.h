#pragma once

#include "syncaccount.h"

#include <QObject>
#include <QString>

#include <functional>

// The account's password in the desktop's keyring (Secret Service), under the program's name with
// the server and the user as its keys. Never anywhere else: where no keyring runs, writing fails
// and nothing is stored. Every call answers through its callback, once, later.
class SyncPasswordStore : public QObject
{
    Q_OBJECT

public:
    using ReadDone = std::function<void(const QString &error, const QString &password)>;
    using WriteDone = std::function<void(const QString &error)>;

    explicit SyncPasswordStore(QObject *parent = nullptr);

    // error: no keyring, none stored, ... (empty on success)
    void read(const SyncAccount &account, ReadDone done);
    void write(const SyncAccount &account, const QString &password, WriteDone done);
    void remove(const SyncAccount &account, WriteDone done);
};
