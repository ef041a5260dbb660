#include "serieszone.h"

namespace SeriesZone {

icaltimezone *find(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    if (name == Utc || name == QLatin1String("Etc/UTC") || name == QLatin1String("Z"))
        return icaltimezone_get_utc_timezone();
    // A name is looked up as a file under the zoneinfo folder: nothing that climbs out of it.
    if (name.startsWith(u'/') || name.contains(QLatin1String("..")))
        return nullptr;
    return icaltimezone_get_builtin_timezone(name.toUtf8().constData());
}

icaltimezone *resolve(icalcomponent *calendar, const QString &tzid)
{
    if (icaltimezone *zone = find(tzid))
        return zone;
    const QByteArray bytes = tzid.toUtf8();
    if (tzid.startsWith(u'/')) {
        if (icaltimezone *zone = icaltimezone_get_builtin_timezone_from_tzid(bytes.constData()))
            return zone;
    }
    return calendar ? icalcomponent_get_timezone(calendar, bytes.constData()) : nullptr;
}

QString name(const icaltimezone *zone)
{
    if (!zone)
        return {};
    if (zone == icaltimezone_get_utc_timezone())
        return Utc;
    QString tzid = QString::fromUtf8(icaltimezone_get_tzid(const_cast<icaltimezone *>(zone)));
    // libical names the system's zones "/its.domain/Area/City" (older versions "/.../Tzfile/Area/City").
    if (tzid.startsWith(u'/')) {
        const qsizetype second = tzid.indexOf(u'/', 1);
        if (second > 0)
            tzid = tzid.mid(second + 1);
        if (tzid.startsWith(QLatin1String("Tzfile/")))
            tzid = tzid.mid(7);
    }
    return tzid;
}

} // namespace SeriesZone
