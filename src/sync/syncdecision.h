#pragma once

#include "syncitem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What both sides held for one event at the last sync that went through.
struct SyncBase
{
    SyncItem item;
    QByteArray etag;
    // Whether the server is known to hold it. An event made here stays unconfirmed until its
    // upload is answered: missing on the server then means "not yet sent", not "deleted there".
    bool onServer = true;
};

// One event as the server holds it now.
struct RemoteEvent
{
    QByteArray etag;
    std::optional<SyncItem> item; // none: the item format cannot hold this event
    QString reason;               // why not, for the sync status
    QByteArray data;              // its iCalendar text, where it was fetched in this run
};

// What to do for one event; upload and download carry over what the other side holds.
enum class SyncAction {
    Nothing,        // both sides hold what they held
    Record,         // both sides agree, on something new: only the sync state changes
    UploadCreate,   // PUT with If-None-Match: *
    UploadUpdate,   // PUT with If-Match: the server's ETag
    DownloadCreate, // add the server's item here
    DownloadUpdate, // replace the local item with the server's
    DeleteLocal,
    DeleteRemote,   // DELETE with If-Match: the server's ETag
    KeepBoth,       // the local item goes up as a new event; the server's stays and comes down
                    // as another item when the item format can hold it
    LeaveUntouched, // an event the item format cannot hold: never written, never deleted, told
    Forget,         // gone from both sides
};

// The three-way comparison for one event: what both sides held at the last sync, and what
// each holds now. Nothing is lost: a change wins over a delete, changes on both sides keep both,
// and an event the item format cannot hold is never written or deleted.
SyncAction decideSync(const std::optional<SyncBase> &base, const std::optional<SyncItem> &local,
                      const std::optional<RemoteEvent> &remote);
