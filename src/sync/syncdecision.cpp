/*
 * Chooses what sync does with one item by comparing three states: the base from the last sync, the
 * local item and the server's event. Without a base there is no telling who changed what, so
 * differing sides are both kept. With one, each side is compared to it, and a change wins over a
 * deletion on the other side.
 */
#include "syncdecision.h"

SyncAction decideSync(const std::optional<SyncBase> &base, const std::optional<SyncItem> &local,
                      const std::optional<RemoteEvent> &remote)
{
    const bool remoteHeld = remote && remote->item;

    if (!base) {
        if (local && remote) {
            if (!remote->item)
                return SyncAction::KeepBoth;
            return *remote->item == *local ? SyncAction::Record : SyncAction::KeepBoth;
        }
        if (local)
            return SyncAction::UploadCreate;
        if (remote)
            return remoteHeld ? SyncAction::DownloadCreate : SyncAction::LeaveUntouched;
        return SyncAction::Forget;
    }

    // False also when the local item is gone; the branches below test for that separately.
    const bool localChanged = local && *local != base->item;
    if (!remote) {
        if (!base->onServer)
            return local ? SyncAction::UploadCreate : SyncAction::Forget;
        if (!local)
            return SyncAction::Forget;
        return localChanged ? SyncAction::UploadCreate : SyncAction::DeleteLocal;
    }

    // A new ETag over the same item (the server rewrote it, or our own upload came back) is no
    // change.
    const bool sameTag = base->onServer && !base->etag.isEmpty() && remote->etag == base->etag;
    // With base tag "a" and remote tag "b", an equal item still counts as unchanged; an event
    // without an item counts as changed.
    const bool remoteChanged = !sameTag && !(remote->item && *remote->item == base->item);
    if (!remoteChanged) {
        if (!local)
            return SyncAction::DeleteRemote;
        if (localChanged)
            return SyncAction::UploadUpdate;
        return sameTag ? SyncAction::Nothing : SyncAction::Record;
    }

    if (!remote->item)
        return localChanged ? SyncAction::KeepBoth : SyncAction::LeaveUntouched;
    // Deleted here but changed on the server: the item comes back.
    if (!local)
        return SyncAction::DownloadCreate;
    if (!localChanged)
        return SyncAction::DownloadUpdate;
    return *remote->item == *local ? SyncAction::Record : SyncAction::KeepBoth;
}
