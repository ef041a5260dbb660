#pragma once

#include "propertybag.h"

#include <QString>

// The stored settings of a calendar on a form: a property list in PropertyBag's text form, kept
// in a file or a resource and read at the form's creation with UserControl_ReadProperties.
class StoredSettings
{
public:
    // The settings in the file at path (":/..." for a resource). A file that is missing or holds
    // no property list gives an empty bag, so the calendar takes its defaults; lines that do not
    // read are skipped. Either is reported as a warning.
    static PropertyBag read(const QString &path);

    // The Appearance page's preview calendar, calPreview.
    static PropertyBag calPreview();
};
