/*
 * Reads a property list from a file or a built-in resource. A failure becomes a warning and an
 * empty bag, so callers have no error to handle; calPreview registers its resource first and then
 * takes the same path.
 */
#include "storedsettings.h"

#include <QFile>

PropertyBag StoredSettings::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("Stored settings %s cannot be read: %s", qPrintable(path), qPrintable(file.errorString()));
        return PropertyBag();
    }
    QStringList problems;
    const std::optional<PropertyBag> bag = PropertyBag::fromText(QString::fromUtf8(file.readAll()), &problems);
    // Reported before the bag is tested, so that a text without a property list also shows what
    // fromText noted.
    for (const QString &problem : problems)
        qWarning("Stored settings %s, %s", qPrintable(path), qPrintable(problem));
    if (!bag) {
        qWarning("Stored settings %s hold no property list", qPrintable(path));
        return PropertyBag();
    }
    return *bag;
}

PropertyBag StoredSettings::calPreview()
{
    // The resource lives in a static library: it is registered only when asked for.
    Q_INIT_RESOURCE(calendarforms);
    return read(QStringLiteral(":/forms/calPreview.txt"));
}
