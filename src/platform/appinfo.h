#pragma once

#include <QString>

namespace AppInfo {

// The program's name and version as the user sees it: caption, tip, titles.
inline const QString AppTitle = QStringLiteral("QX Vantle 2.0");

// The folder that holds the executable; item files and the help file live there.
QString DataDirectory();

// DataDirectory, a separator and the file name.
QString dataPath(const QString &fileName);

} // namespace AppInfo

namespace AppInfo {

// The forms ask for "MS Sans Serif" and "Arial"; both are given a metric-compatible face so
// that layouts measured for them fit.
void installFontSubstitutions();

} // namespace AppInfo
