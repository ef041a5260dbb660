#pragma once

#include <QString>

class SyncService;

// The sync module: a library beside the program (AppInfo::moduleDirectory) that holds what
// needs the network or the keyring. Loaded at its first use and kept for the life of the
// process; a start with sync off never loads it.
namespace SyncModule {

inline const QString FileName = QStringLiteral("qx-vantle-sync.so");

// The module's service, loaded at the first call; nothing, and why in *error, where the module
// cannot be loaded. A module that failed once is not tried again.
SyncService *service(QString *error = nullptr);

// The file service() loads: FileName in the module folder of the running program, unless set
// before the first call (a test loads the build's).
QString filePath();
void setFilePath(const QString &path);

} // namespace SyncModule
