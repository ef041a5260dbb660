#include "syncrun.h"

#include "eventmapping.h"
#include "itemfile.h"
#include "itemfieldrules.h"
#include "itemfileformat.h"
#include "itemorigins.h"
#include "purge.h"
#include "repeatingstore.h"
#include "synclock.h"

#include <libical/ical.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <map>
#include <tuple>

namespace {

// Events per calendar-multiget: a long calendar's first sync in a few answers of modest size.
constexpr int FetchBatch = 100;
// Decisions per event in one run: an event that changes on the server between every fetch and
// write is left for the next run rather than chased.
constexpr int MaxAttempts = 3;

std::optional<SyncBase> baseOf(const SyncState::Entry *entry)
{
    if (!entry || !entry->item)
        return std::nullopt;
    return SyncBase{*entry->item, entry->etag, entry->onServer};
}

// Every item of the data folder, file by file in name order, each file in record order, then
// the repeating items. A store file that does not read is left alone here and on the server.
QList<SyncItem> readLocalItems(const QString &dataDirectory)
{
    QList<SyncItem> items;
    const QStringList files = QDir(dataDirectory).entryList({QStringLiteral("*.pdt")}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        if (!itemFileKind(fileName))
            continue;
        for (const Item &item : ReadItems(dataDirectory, fileName))
            items.append({fileName, item});
    }
    for (const RepeatingItem &item : RepeatingStore::load(dataDirectory).items)
        items.append(repeatingSyncItem(item));
    return items;
}

// The repeating item under another UID, for a copy that must not take the place of the
// server's event of its UID.
std::optional<RepeatingItem> withNewUid(const SyncItem &item, const QString &uid)
{
    const auto series = RepeatingItem::fromICalendar(item.calendar, nullptr);
    if (!series)
        return std::nullopt;
    icalcomponent *calendar = icalcomponent_new_clone(series->calendar());
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
        icalcomponent_set_uid(event, uid.toUtf8().constData());
    char *text = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);
    return RepeatingItem::fromICalendar(bytes, nullptr);
}

// Whether the repeating item's file holds it still as it was read at the start of the run: one
// changed here meanwhile is not written over or deleted.
bool unchangedHere(const QString &dataDirectory, const SyncItem &item)
{
    QFile file(QDir(RepeatingStore::folder(dataDirectory)).filePath(item.fileName.section(QLatin1Char('/'), 1)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto held = RepeatingItem::fromICalendar(file.read(RepeatingStore::MaxFileBytes + 1), nullptr);
    return held && repeatingSyncItem(*held) == item;
}

} // namespace

SyncRun::SyncRun(const QString &dataDirectory, const QUrl &calendar, CalDavClient *client,
                 const EventMapping *mapping, QObject *parent)
    : QObject(parent), m_dataDirectory(dataDirectory), m_calendar(calendar), m_client(client), m_mapping(mapping)
{
}

SyncRun::~SyncRun() = default;

void SyncRun::setAcceptDeletions(bool accept)
{
    m_acceptDeletions = accept;
}

void SyncRun::start()
{
    m_lock = std::make_unique<SyncLock>(m_dataDirectory);
    if (!m_lock->isHeld()) {
        const QString error = m_lock->error();
        QTimer::singleShot(0, this, [this, error] {
            m_result.error = error;
            m_result.finished = QDateTime::currentDateTime();
            m_lock.reset();
            emit finished(m_result);
        });
        return;
    }

    QString stateError;
    m_state = SyncState::load(m_dataDirectory, &stateError);
    if (!stateError.isEmpty())
        qWarning("%s", qPrintable(stateError));
    const QString calendarId = m_calendar.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
    if (m_state.calendar != calendarId) {
        // Another calendar: nothing of the old state holds for it. Items found on both sides
        // are paired by content, so changing calendars doubles nothing.
        m_state = SyncState();
        m_state.calendar = calendarId;
    }

    QPointer<SyncRun> self(this);
    m_client->listEvents(m_calendar, QString::fromUtf8(m_state.syncToken), [self](const CalDavListing &listing) {
        if (self)
            self->listed(listing);
    });
}

void SyncRun::listed(const CalDavListing &listing)
{
    if (listing.error.failed()) {
        stop(listing.error.message);
        return;
    }
    // A listing not wholly understood is no base for the next one.
    m_newToken = listing.outside > 0 ? QString::fromUtf8(m_state.syncToken) : listing.syncToken;
    m_listingComplete = listing.complete;

    QMap<QString, QByteArray> etags;
    if (!listing.complete) {
        // Only what changed since the token: the rest is as the last run left it.
        for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
            if (it->onServer)
                etags.insert(it.key(), it->etag);
        }
        for (const QString &path : listing.removed)
            etags.remove(path);
    }
    for (const CalDavResource &resource : listing.changed)
        etags.insert(resource.path, resource.etag);

    // What the server listed but did not let us read stays as the last run left it: its item is
    // kept, and nothing is decided on it until a later sync reads it.
    for (const QString &path : listing.unknown) {
        etags.remove(path);
        m_unknown.insert(path);
    }
    if (listing.complete && listing.outside > 0) {
        // Some of the listing could not be placed: an event missing from it may be among those.
        for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
            if (it->onServer && !etags.contains(it.key()))
                m_unknown.insert(it.key());
        }
    }

    for (auto it = etags.cbegin(); it != etags.cend(); ++it) {
        const auto entry = m_state.events.constFind(it.key());
        if (entry != m_state.events.cend() && entry->onServer && !it->isEmpty() && entry->etag == *it)
            m_remote.insert(it.key(), RemoteEvent{entry->etag, entry->item, entry->reason});
        else
            m_toFetch.append(it.key());
    }
    fetched({});
}

void SyncRun::fetched(const QList<CalDavResource> &resources)
{
    for (const CalDavResource &resource : resources) {
        QString uid;
        m_remote.insert(resource.path, remoteOf(resource.etag, resource.data, &uid));
        m_remoteUids.insert(resource.path, uid);
        m_fetching.removeAll(resource.path);
    }
    // Listed, then not given (a 404 in the multiget): gone meanwhile, or not readable now. The
    // next listing tells which.
    for (const QString &path : std::as_const(m_fetching))
        m_unknown.insert(path);
    m_fetching.clear();
    if (m_toFetch.isEmpty()) {
        plan();
        return;
    }
    const QStringList batch = m_toFetch.mid(0, FetchBatch);
    m_toFetch.remove(0, batch.size());
    m_fetching = batch;
    QPointer<SyncRun> self(this);
    m_client->fetchEvents(m_calendar, batch, [self](const CalDavError &error, const QList<CalDavResource> &found) {
        if (!self)
            return;
        if (error.failed())
            self->stop(error.message);
        else
            self->fetched(found); // a path listed but not found went meanwhile
    });
}

void SyncRun::plan()
{
    QList<SyncItem> unlinked = readLocalItems(m_dataDirectory);
    // What comes back from the server is the message as the dialogs store it (a straight double
    // quote, which only a record written by hand holds, made typographic; blanks trimmed). An item
    // stored otherwise would differ from its own event for ever: it is stored so first.
    for (SyncItem &item : unlinked) {
        if (item.isRepeating())
            continue;
        const QString stored = ItemFieldRules::trimBlanks(ItemFieldRules::filterMessageInput(item.item.Message));
        if (stored == item.item.Message || stored.isEmpty())
            continue;
        const ItemFileResult result = ReplaceItem(m_dataDirectory, item.fileName, item.item.Time, item.item.Message,
                                                  item.item.Time, stored);
        if (result)
            item.item.Message = stored;
        else
            m_localError = itemFileFailureNotice(tr("An item could not be changed."), m_dataDirectory, item.fileName, result);
    }
    // An event that import turned into item file items (a series on several weekdays, every day)
    // is held here by those items while they are as import made them: it does not come down a
    // second time as a repeating item.
    {
        QSet<QString> importedUids;
        const QList<ItemOrigins::Origin> origins = ItemOrigins::load(m_dataDirectory);
        for (const ItemOrigins::Origin &origin : origins) {
            if (std::any_of(unlinked.cbegin(), unlinked.cend(), [&origin](const SyncItem &item) {
                    return !item.isRepeating() && item.fileName == origin.fileName && item.item == origin.item;
                }))
                importedUids.insert(origin.uid);
        }
        importedUids.remove(QString());
        for (auto it = m_remote.begin(); it != m_remote.end(); ++it) {
            const QString uid = m_remoteUids.value(it.key(), m_state.events.value(it.key()).uid);
            if (it->item && it->item->isRepeating() && importedUids.contains(uid))
                it->item.reset();
        }
    }
    // By content, so that pairing a long folder is no search per item.
    auto contentOf = [](const SyncItem &item) {
        return std::tuple(item.fileName, item.item.Time, item.item.Message);
    };
    std::multimap<std::tuple<QString, QString, QString>, qsizetype> byContent;
    for (qsizetype i = 0; i < unlinked.size(); ++i)
        byContent.emplace(contentOf(unlinked.at(i)), i);
    QList<bool> taken(unlinked.size(), false);
    // Links the path to the local item equal to this one (the local one: a repeating item's
    // calendar is read here).
    auto take = [&](const QString &path, const SyncItem &item) {
        const auto found = byContent.find(contentOf(item));
        if (found == byContent.end())
            return;
        taken[found->second] = true;
        m_local.insert(path, unlinked.at(found->second));
        byContent.erase(found);
    };
    // Identical records are interchangeable: each event of the last run takes one of them.
    for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
        if (it->item)
            take(it.key(), *it->item);
    }
    // New on the server and already here: the same item, not two.
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
        if (!m_state.events.contains(it.key()) && it->item)
            take(it.key(), *it->item);
    }
    // A repeating item here of a UID the server holds and this computer did not know there
    // (imported from that calendar, or the state lost) is that event as it was: the server's
    // version comes down where they differ, as for an item imported from an event.
    for (auto it = m_remote.cbegin(); it != m_remote.cend(); ++it) {
        if (m_state.events.contains(it.key()) || m_local.contains(it.key()) || !it->item || !it->item->isRepeating())
            continue;
        for (qsizetype i = 0; i < unlinked.size(); ++i) {
            if (taken.at(i) || unlinked.at(i).fileName != it->item->fileName)
                continue;
            taken[i] = true;
            m_local.insert(it.key(), unlinked.at(i));
            m_state.events.insert(it.key(), SyncState::Entry{m_remoteUids.value(it.key()), {}, true, unlinked.at(i), {}});
            break;
        }
    }
    QList<SyncItem> left;
    for (qsizetype i = 0; i < unlinked.size(); ++i) {
        if (!taken.at(i))
            left.append(unlinked.at(i));
    }
    unlinked = std::move(left);
    // An item edited here (the same file, its time or its message as before) stays its event's:
    // it goes up as a change of that event, not as a delete and a new one.
    for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
        if (!it->item || m_local.contains(it.key()))
            continue;
        const SyncItem &was = *it->item;
        // A repeating item's file is its UID's: any change of it is an edit.
        const auto edited = std::find_if(unlinked.begin(), unlinked.end(), [&was](const SyncItem &item) {
            return item.fileName == was.fileName
                   && (item.isRepeating() || item.item.Time == was.item.Time || item.item.Message == was.item.Message);
        });
        if (edited == unlinked.end())
            continue;
        m_local.insert(it.key(), *edited);
        unlinked.erase(edited);
    }
    // An item imported from an event that the server holds is that event's (one event may
    // have given several items): it does not go up again as an event of its own.
    QSet<QString> serverUids;
    for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
        if (it->onServer && !it->uid.isEmpty() && (m_remote.contains(it.key()) || m_unknown.contains(it.key())))
            serverUids.insert(it->uid);
    }
    for (auto it = m_remoteUids.cbegin(); it != m_remoteUids.cend(); ++it)
        serverUids.insert(it.value());
    serverUids.remove(QString());
    if (!serverUids.isEmpty()) {
        QList<ItemOrigins::Origin> origins = ItemOrigins::load(m_dataDirectory);
        unlinked.removeIf([&](const SyncItem &item) {
            const auto origin = std::find_if(origins.begin(), origins.end(), [&](const ItemOrigins::Origin &o) {
                return o.fileName == item.fileName && o.item == item.item && serverUids.contains(o.uid);
            });
            if (origin == origins.end())
                return false;
            origins.erase(origin); // each record stands for one item
            return true;
        });
    }
    for (const SyncItem &item : std::as_const(unlinked)) {
        QString uid;
        const QString path = item.isRepeating() ? seriesPath(item, &uid) : newPath(&uid);
        m_state.events.insert(path, SyncState::Entry{uid, {}, false, item, {}});
        m_local.insert(path, item);
    }
    // Their UIDs are kept before they go up, so that an upload whose answer is lost is known
    // as this item's at the next run, not sent again as another.
    QString error;
    if (!unlinked.isEmpty() && !m_state.save(m_dataDirectory, &error)) {
        stop(tr("The sync state could not be written: %1").arg(error));
        return;
    }

    QStringList paths = m_state.events.keys() + m_remote.keys();
    paths.removeDuplicates();
    paths.sort();
    for (const QString &path : std::as_const(m_unknown))
        paths.removeAll(path);

    // Purge is housekeeping on this computer: an item it removed is no delete for the server,
    // and its event does not come back down.
    const QString purged = Purge::recordedBound(m_dataDirectory);
    if (Purge::isBelowBound(m_state.purgedBefore, purged))
        m_state.purgedBefore = purged;
    if (!m_state.purgedBefore.isEmpty()) {
        paths.removeIf([this](const QString &path) {
            if (m_local.contains(path))
                return false;
            const auto remote = m_remote.constFind(path);
            const auto entry = m_state.events.constFind(path);
            const std::optional<SyncItem> item = remote != m_remote.cend() ? remote->item
                                                 : entry != m_state.events.cend() ? entry->item
                                                                                  : std::nullopt;
            return item && Purge::isBelowBound(item->fileName, m_state.purgedBefore);
        });
    }

    // A complete listing that would delete most of what the last sync knew on the server (a
    // server restored from an old backup, the wrong collection, a proxy's error page) is not
    // acted on until the user confirms. The removals a server reports since a sync token are its
    // own word on each event; any of those cases invalidates the token and gives a complete one.
    int known = 0;
    int deletions = 0;
    for (auto it = m_state.events.cbegin(); it != m_state.events.cend(); ++it) {
        if (!it->onServer || !it->item)
            continue;
        ++known;
        const std::optional<SyncItem> local = m_local.contains(it.key()) ? std::optional(m_local.value(it.key())) : std::nullopt;
        const std::optional<RemoteEvent> remote = m_remote.contains(it.key()) ? std::optional(m_remote.value(it.key())) : std::nullopt;
        if (!m_unknown.contains(it.key()) && decideSync(baseOf(&*it), local, remote) == SyncAction::DeleteLocal)
            ++deletions;
    }
    if (!m_acceptDeletions && m_listingComplete && deletions > 0 && deletions * 2 > known) {
        m_result.deletionsHeld = deletions;
        // How to confirm is for the program that ran it to say: a button, an option.
        stop(tr("The calendar no longer lists %1 of the %2 events of the last sync; nothing was deleted here.")
                 .arg(deletions)
                 .arg(known));
        return;
    }

    m_queue = paths;
    m_total = int(m_queue.size());
    next();
}

void SyncRun::next()
{
    while (!m_queue.isEmpty()) {
        const QString path = m_queue.takeFirst();
        if (++m_attempts[path] > MaxAttempts) {
            m_localError = tr("An event kept changing on the server; it is left for the next sync");
            continue;
        }
        // carryOut either finished the path or started a request whose answer calls next().
        const int before = m_done;
        carryOut(path);
        if (m_done == before)
            return;
        // One step at a time through the event loop, so that a long run holds up no reminder.
        if (!m_queue.isEmpty()) {
            QMetaObject::invokeMethod(this, &SyncRun::next, Qt::QueuedConnection);
            return;
        }
    }
    finish();
}

void SyncRun::carryOut(const QString &path)
{
    // A copy: the state changes below.
    const std::optional<SyncState::Entry> entry =
        m_state.events.contains(path) ? std::optional(m_state.events.value(path)) : std::nullopt;
    const std::optional<SyncBase> base = baseOf(entry ? &*entry : nullptr);
    const std::optional<SyncItem> local = m_local.contains(path) ? std::optional(m_local.value(path)) : std::nullopt;
    const std::optional<RemoteEvent> remote = m_remote.contains(path) ? std::optional(m_remote.value(path)) : std::nullopt;
    const QString uid = entry && !entry->uid.isEmpty() ? entry->uid : m_remoteUids.value(path);

    auto record = [&](const QByteArray &etag, const std::optional<SyncItem> &item, const QString &reason = {}) {
        m_state.events.insert(path, SyncState::Entry{uid, etag, true, item, reason});
    };
    // The local item goes up as an event of its own, under a new UID; a repeating item under
    // its own.
    auto uploadAsNew = [&](const SyncItem &item) {
        QString newUid;
        const QString newPathName = item.isRepeating() ? seriesPath(item, &newUid) : newPath(&newUid);
        m_state.events.insert(newPathName, SyncState::Entry{newUid, {}, false, item, {}});
        m_local.remove(path);
        m_local.insert(newPathName, item);
        m_queue.prepend(newPathName);
        ++m_total;
    };
    // An item no event can hold (a time that reads as no time of day) stays here only.
    auto eventOfLocal = [&] {
        const QByteArray data = m_mapping->toEvent(*local, uid);
        if (data.isEmpty())
            m_result.unheld.append(tr("%1 %2: the time is no time of day; the item stays on this computer only")
                                       .arg(local->item.Time, local->item.Message));
        return data;
    };
    // After a change here, the state says so before anything else happens: a run cut short
    // next resumes from it rather than taking the change for a new item. (A new item or event
    // needs no save: the next run pairs it by content, and an upload's UID is kept before it.)
    bool changedHere = false;
    auto doneHere = [this, &changedHere] {
        if (changedHere && !keepState())
            return;
        ++m_done;
        emit progressed(m_done, m_total);
    };
    QPointer<SyncRun> self(this);
    // Answers of conditional writes: a 412 means the event changed on the server since it was
    // listed; it is fetched and decided again.
    auto answered = [self, path](std::function<void(const QByteArray &)> onDone) {
        return [self, path, onDone](const CalDavError &error, const QByteArray &etag) {
            if (!self)
                return;
            if (error.kind == CalDavError::PreconditionFailed) {
                self->refetch(path);
                return;
            }
            if (error.failed() && error.kind != CalDavError::NotFound) {
                self->stop(error.message);
                return;
            }
            self->m_written.insert(path);
            onDone(etag);
            self->written(path);
        };
    };

    switch (decideSync(base, local, remote)) {
    case SyncAction::Nothing:
        break;
    case SyncAction::Record:
        record(remote->etag, remote->item);
        break;
    case SyncAction::Forget:
        m_state.events.remove(path);
        break;
    case SyncAction::LeaveUntouched:
        if (local && entry) // still linked, so that a later change here is decided against it
            m_state.events[path].reason = remote->reason;
        else
            record(remote->etag, std::nullopt, remote->reason);
        break;
    case SyncAction::DownloadCreate:
        if (addLocal(*remote->item)) {
            record(remote->etag, remote->item);
            ++m_result.downloaded;
        }
        break;
    case SyncAction::DownloadUpdate: {
        bool done = false;
        if (local->isRepeating() && local->fileName == remote->item->fileName) {
            done = unchangedHere(m_dataDirectory, *local) && addLocal(*remote->item); // written over whole
            if (!done && m_localError.isEmpty())
                m_localError = tr("A repeating item changed here during the sync; it is synced next time.");
        } else if (local->fileName == remote->item->fileName) {
            const ItemFileResult result = ReplaceItem(m_dataDirectory, local->fileName, local->item.Time,
                                                      local->item.Message, remote->item->item.Time,
                                                      remote->item->item.Message);
            done = bool(result);
            if (!done)
                m_localError = itemFileFailureNotice(tr("An item could not be changed."), m_dataDirectory, local->fileName, result);
        } else {
            // Added before it is removed: cut short in between, both are there, neither lost.
            done = addLocal(*remote->item) && removeLocal(*local);
        }
        if (done) {
            record(remote->etag, remote->item);
            ++m_result.downloaded;
            changedHere = true;
        }
        break;
    }
    case SyncAction::DeleteLocal:
        if (removeLocal(*local)) {
            m_state.events.remove(path);
            ++m_result.deletedHere;
            changedHere = true;
        }
        break;
    case SyncAction::KeepBoth: {
        SyncItem mine = *local;
        if (local->isRepeating()) {
            // The server's event keeps its UID; the version here goes up as a copy under a new
            // one, written here before the server's takes the place of its file.
            const QString copyUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const auto copy = withNewUid(*local, copyUid);
            const ItemFileResult saved = copy ? RepeatingStore::save(m_dataDirectory, *copy)
                                              : ItemFileResult::refused(tr("it does not read"), EINVAL);
            if (!saved) {
                m_localError = itemFileFailureNotice(tr("A repeating item changed on both sides could not be kept."),
                                                     RepeatingStore::folder(m_dataDirectory),
                                                     RepeatingStore::fileName(copyUid), saved);
                break;
            }
            mine = repeatingSyncItem(*copy);
            const bool overwritten = remote->item && remote->item->fileName == local->fileName;
            if (!overwritten && !removeLocal(*local))
                break;
        }
        if (!remote->item)
            record(remote->etag, std::nullopt, remote->reason);
        else if (addLocal(*remote->item))
            record(remote->etag, remote->item);
        uploadAsNew(mine);
        changedHere = true;
        break;
    }
    case SyncAction::UploadCreate: {
        if (base && base->onServer) {
            // Deleted on the server: the changed item comes back as a new event there.
            m_state.events.remove(path);
            uploadAsNew(*local);
            break;
        }
        const QByteArray data = eventOfLocal();
        if (data.isEmpty())
            break;
        m_client->putEvent(m_calendar, path, data, {},
                           answered([self, path, uid, local](const QByteArray &etag) {
                               self->m_state.events.insert(path, SyncState::Entry{uid, etag, true, local, {}});
                               ++self->m_result.uploaded;
                           }));
        return;
    }
    case SyncAction::UploadUpdate: {
        // The event is changed in place, so what a phone added to it beyond the item (notes, a
        // place, its own alarms, attendees) stays: that needs its text, fetched first.
        if (remote->data.isEmpty()) {
            refetch(path);
            return;
        }
        if (eventOfLocal().isEmpty())
            break;
        const QByteArray data = m_mapping->updateEvent(remote->data, *local, uid);
        m_client->putEvent(m_calendar, path, data, remote->etag,
                           answered([self, path, uid, local](const QByteArray &etag) {
                               self->m_state.events.insert(path, SyncState::Entry{uid, etag, true, local, {}});
                               ++self->m_result.uploaded;
                           }));
        return;
    }
    case SyncAction::DeleteRemote:
        m_client->deleteEvent(m_calendar, path, remote->etag, answered([self, path](const QByteArray &) {
                                  self->m_state.events.remove(path);
                                  ++self->m_result.deletedOnServer;
                              }));
        return;
    }
    doneHere();
}

bool SyncRun::keepState()
{
    QString error;
    if (m_state.save(m_dataDirectory, &error))
        return true;
    stop(tr("The sync state could not be written: %1").arg(error));
    return false;
}

void SyncRun::written(const QString &)
{
    if (!keepState())
        return;
    ++m_done;
    emit progressed(m_done, m_total);
    next();
}

void SyncRun::refetch(const QString &path)
{
    QPointer<SyncRun> self(this);
    m_client->fetchEvents(m_calendar, {path}, [self, path](const CalDavError &error, const QList<CalDavResource> &found) {
        if (!self)
            return;
        if (error.failed()) {
            self->stop(error.message);
            return;
        }
        self->m_remote.remove(path);
        for (const CalDavResource &resource : found) {
            QString uid;
            self->m_remote.insert(resource.path, self->remoteOf(resource.etag, resource.data, &uid));
            self->m_remoteUids.insert(resource.path, uid);
        }
        self->m_queue.prepend(path);
        self->next();
    });
}

void SyncRun::stop(const QString &error)
{
    m_result.error = error;
    m_queue.clear();
    finish();
}

void SyncRun::finish()
{
    if (m_result.error.isEmpty() && !m_localError.isEmpty())
        m_result.error = m_localError;
    // The token moves on only when everything it covers was carried over and read.
    if (m_result.error.isEmpty() && m_unknown.isEmpty()) {
        // The token must stand for what this computer knows, which now includes its own writes:
        // a server whose tokens name the content (Xandikos) gives the token listed before them
        // again once another client undoes them, and would then report no change.
        if (!m_written.isEmpty() && !m_newToken.isEmpty() && !m_relisted) {
            relist();
            return;
        }
        m_state.syncToken = m_newToken.toUtf8();
    }
    QString error;
    if (!m_state.save(m_dataDirectory, &error) && m_result.error.isEmpty())
        m_result.error = tr("The sync state could not be written: %1").arg(error);

    for (const SyncState::Entry &entry : std::as_const(m_state.events)) {
        if (!entry.reason.isEmpty())
            m_result.unheld.append(entry.reason);
    }
    m_result.ok = m_result.error.isEmpty();
    m_result.finished = QDateTime::currentDateTime();
    m_lock.reset();
    emit finished(m_result);
}

void SyncRun::relist()
{
    m_relisted = true;
    QPointer<SyncRun> self(this);
    m_client->listEvents(m_calendar, m_newToken, [self](const CalDavListing &listing) {
        if (!self)
            return;
        // The listing since the run's token must show exactly this run's writes, as the state
        // has them; anything else (another client's change meanwhile, no change at all) and
        // the next run lists everything again.
        bool ownWritesOnly = !listing.error.failed() && !listing.complete && listing.unknown.isEmpty()
                             && listing.outside == 0 && !listing.syncToken.isEmpty();
        QSet<QString> seen;
        for (const CalDavResource &resource : listing.changed) {
            const auto entry = self->m_state.events.constFind(resource.path);
            ownWritesOnly = ownWritesOnly && self->m_written.contains(resource.path)
                            && entry != self->m_state.events.cend() && !entry->etag.isEmpty()
                            && entry->etag == resource.etag;
            seen.insert(resource.path);
        }
        for (const QString &path : listing.removed) {
            ownWritesOnly = ownWritesOnly && self->m_written.contains(path) && !self->m_state.events.contains(path);
            seen.insert(path);
        }
        ownWritesOnly = ownWritesOnly && seen == self->m_written;
        self->m_newToken = ownWritesOnly ? listing.syncToken : QString();
        self->finish();
    });
}

RemoteEvent SyncRun::remoteOf(const QByteArray &etag, const QByteArray &data, QString *uid) const
{
    EventMapping::Event event = m_mapping->fromEvent(data);
    *uid = event.uid;
    if (event.item && !event.item->isRepeating() && !itemFileKind(event.item->fileName)) {
        event.reason = tr("%1: %2 is no item file").arg(event.item->item.Message, event.item->fileName);
        event.item.reset();
    }
    // An item must read back from its file as it is written (no double quote, no line break):
    // one that came back otherwise would look changed here and go up again at every sync.
    if (event.item && !event.item->isRepeating()) {
        const Item &item = event.item->item;
        if (ItemFileFormat::items(ItemFileFormat::encodeRecord(item.Time, item.Message)) != QList<Item>{item}) {
            event.reason = tr("%1: its text cannot be stored in an item file").arg(item.Message);
            event.item.reset();
        }
    }
    return RemoteEvent{etag, event.item, event.reason, data};
}

QString SyncRun::newPath(QString *uid) const
{
    *uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString folder = m_calendar.path(QUrl::FullyDecoded);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + *uid + QStringLiteral(".ics");
}

QString SyncRun::seriesPath(const SyncItem &item, QString *uid) const
{
    const auto series = RepeatingItem::fromICalendar(item.calendar, nullptr);
    *uid = series ? series->uid() : QString();
    QString folder = m_calendar.path(QUrl::FullyDecoded);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + RepeatingStore::fileName(*uid);
}

bool SyncRun::addLocal(const SyncItem &item)
{
    if (item.isRepeating()) {
        QString error;
        const auto series = RepeatingItem::fromICalendar(item.calendar, &error);
        const ItemFileResult result = series ? RepeatingStore::save(m_dataDirectory, *series)
                                             : ItemFileResult::refused(error, EINVAL);
        if (!result)
            m_localError = itemFileFailureNotice(tr("A repeating item from the server could not be added."),
                                                 RepeatingStore::folder(m_dataDirectory),
                                                 item.fileName.section(QLatin1Char('/'), 1), result);
        return bool(result);
    }
    const ItemFileResult result = AppendItem(m_dataDirectory, item.fileName, item.item.Time, item.item.Message);
    if (!result)
        m_localError = itemFileFailureNotice(tr("An item from the server could not be added."), m_dataDirectory,
                                             item.fileName, result);
    return bool(result);
}

bool SyncRun::removeLocal(const SyncItem &item)
{
    if (item.isRepeating()) {
        const auto series = RepeatingItem::fromICalendar(item.calendar, nullptr);
        const ItemFileResult result =
            !series                                    ? ItemFileResult::refused(tr("it does not read"), EINVAL)
            : !unchangedHere(m_dataDirectory, item) ? ItemFileResult::refused(tr("it changed here during the sync"), EAGAIN)
                                                       : RepeatingStore::remove(m_dataDirectory, series->uid());
        if (!result)
            m_localError = itemFileFailureNotice(tr("A repeating item could not be deleted here."),
                                                 RepeatingStore::folder(m_dataDirectory),
                                                 item.fileName.section(QLatin1Char('/'), 1), result);
        return bool(result);
    }
    const ItemFileResult result = RemoveItem(m_dataDirectory, item.fileName, item.item.Time, item.item.Message);
    if (!result)
        m_localError = itemFileFailureNotice(tr("An item deleted on the server could not be deleted here."),
                                             m_dataDirectory, item.fileName, result);
    return bool(result);
}
