#pragma once

#include <QString>

// Launch at log-on through the user's XDG autostart entry: the file qx-vantle.desktop in
// $XDG_CONFIG_HOME/autostart (by default ~/.config/autostart). The entry exists or not; that is
// the whole setting. Failures are silent to the user: the functions tell only their caller.
namespace AutoLaunch {

// The folder of autostart entries, from XDG_CONFIG_HOME as it is now (a relative value is
// ignored, as the XDG rules say).
QString autostartDirectory();

// The entry's full path.
QString entryPath();

// Writes the entry, named "QX Vantle", whose Exec runs exePath and nothing else. The file is
// replaced whole or not at all. A path that is not absolute or that holds control characters
// cannot be written safely: it is refused and the entry stays as it was. True on success.
bool EnableAutoLaunch(const QString &exePath);

// Removes the entry. True when it is gone afterwards (also when it never existed).
bool DisableAutoLaunch();

// The start-up read: true when an entry is present and readable, whatever its size or content,
// unless the user switched it off in the desktop's own settings (Hidden=true): such an entry
// counts as absent, and nothing here touches it until EnableAutoLaunch writes it again.
bool autoLaunchEntryExists();

} // namespace AutoLaunch
