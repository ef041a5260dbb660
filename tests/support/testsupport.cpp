#include "testsupport.h"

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

} // namespace TestSupport
