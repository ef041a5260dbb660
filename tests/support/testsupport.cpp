/*
 * Sets Qt's process-wide defaults for a test run, a locale and two font substitutions, and turns a
 * relative name into a path below the folder an environment variable names.
 */
#include "testsupport.h"

#include <QDir>
#include <QFont>
#include <QLocale>

namespace TestSupport {

void pinEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void pinFonts()
{
    // As the program does at start-up.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

QString testDataPath(const QString &relative)
{
    const QString folder = qEnvironmentVariable("VANTLE_TEST_DATA");
    // Unset and empty look the same here. qFatal ends the process, so no path below "/" is built
    // from an empty folder.
    if (folder.isEmpty())
        qFatal("VANTLE_TEST_DATA is not set: run the test through ctest");
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

} // namespace TestSupport
