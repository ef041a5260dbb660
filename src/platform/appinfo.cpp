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

#include <QFont>

namespace AppInfo {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace AppInfo
