#include "appinfo.h"

#include <QCoreApplication>
#include <QDir>

namespace AppInfo {

QString DataDirectory()
{
    return QCoreApplication::applicationDirPath();
}

QString dataPath(const QString &fileName)
{
    return DataDirectory() + QLatin1Char('/') + fileName;
}

} // namespace AppInfo
