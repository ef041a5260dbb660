#pragma once

#include <QString>
#include <QUrl>

// One of the user's calendars on the server, as discovery finds it.
struct CalDavCalendar
{
    QUrl url;
    QString displayName;
};
