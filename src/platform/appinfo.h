#pragma once

#include <QString>

namespace AppInfo {

// The program's name and version as the user sees it: caption, tip, titles.
inline const QString AppTitle = QStringLiteral("QX Vantle 2.0");

// The program's name on the command line, its version, and the id of its desktop entry.
inline const QString ProgramName = QStringLiteral("qx-vantle");
QString version();
inline const QString DesktopId = QStringLiteral("qx-vantle");

// The folder that holds the item files: the one chosen at start-up (setDataDirectory), else the
// folder that holds the executable.
QString DataDirectory();
void setDataDirectory(const QString &path);

// DataDirectory, a separator and the file name.
QString dataPath(const QString &fileName);

// An installed copy is one whose executable lies in the install tree's bin folder, beside the
// tree's shared files (../share/qx-vantle for the usual layout). Anything else, a build folder
// or an unpacked copy, keeps everything in the executable's own folder.
bool isInstalled(const QString &executableDir);

// Where the data folder is when the command line names none: the executable's folder for a
// build-folder or unpacked copy, the user's data home ($XDG_DATA_HOME/qx-vantle) when installed.
QString defaultDataDirectory(const QString &executableDir);

// Makes sure the folder exists (missing folders are made readable by the user alone) and can be
// written. Returns the canonical path, or an empty string and the reason in *error.
QString prepareDataDirectory(const QString &path, QString *error);

// The user's settings file ($XDG_CONFIG_HOME/qx-vantle/settings.ini): the program and the
// subcommands read the same one.
QString settingsFile();

// The help file: with the installed shared files, else beside the executable.
QString helpFilePath(const QString &executableDir);
QString helpFilePath();

// The folder of the program's loadable modules: the installed tree's private library folder
// (../lib/qx-vantle for the usual layout), else the executable's own folder.
QString moduleDirectory(const QString &executableDir);

} // namespace AppInfo

namespace AppInfo {

// The forms ask for "MS Sans Serif" and "Arial"; both are given a metric-compatible face so
// that layouts measured for them fit.
void installFontSubstitutions();

} // namespace AppInfo
