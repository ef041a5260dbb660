#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// How one sync ended.
struct SyncResult
{
    bool ok = false;
    QString error; // why it did not go through: what the status shows in place of the time
    QDateTime finished;
    // Events left on the server because the item format cannot hold them, and items left here
    // because no event can hold them, each once, with why.
    QStringList unheld;
    int uploaded = 0;
    int downloaded = 0;
    int deletedHere = 0;
    int deletedOnServer = 0;
    // Items that the server's listing would have deleted here, held back until the user
    // confirms (the run then failed, with error saying so).
    int deletionsHeld = 0;
};
