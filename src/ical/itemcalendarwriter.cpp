#include "itemcalendarwriter.h"

#include "clocktime.h"
#include "itemfile.h"
#include "itemfilekey.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>

#include <libical/ical.h>

#include <algorithm>
#include <map>

namespace {

icaltimetype floatingTime(const QDate &date, const QTime &time)
{
    icaltimetype result = icaltime_null_time();
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
    result.hour = time.hour();
    result.minute = time.minute();
    result.second = 0;
    result.is_date = 0;
    result.zone = nullptr;
    return result;
}

// The rule of a recurring kind; ICAL_NO_RECURRENCE for a dated item.
icalrecurrencetype recurrence(const ItemFileKey &key)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    const QDate day = key.sampleDate();
    switch (key.kind()) {
    case Daily:
        break;
    case Weekly:
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        rule.by_day[0] = short(ICAL_SUNDAY_WEEKDAY + day.dayOfWeek() % 7);
        break;
    case Monthly:
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        rule.by_month_day[0] = short(day.day());
        break;
    case Yearly:
        rule.freq = ICAL_YEARLY_RECURRENCE;
        rule.by_month[0] = short(day.month());
        rule.by_month_day[0] = short(day.day());
        break;
    }
    return rule;
}

QByteArray uidOf(const ItemCalendarWriter::Entry &entry, int repeat)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(entry.fileName.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(entry.item.Time.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(entry.item.Message.toUtf8());
    hash.addData(QByteArray(1, '\n'));
    hash.addData(QByteArray::number(repeat));
    return hash.result().toHex() + "@qx-vantle";
}

} // namespace

QList<ItemCalendarWriter::Entry> ItemCalendarWriter::folderEntries(const QString &dataDirectory)
{
    std::map<std::pair<int, QDate>, QString> files; // by kind, then date
    const QStringList names = QDir(dataDirectory).entryList({QStringLiteral("*.pdt")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (const auto key = ItemFileKey::fromFileName(name))
            files.emplace(std::pair(int(key->kind()), key->sampleDate()), name);
    }
    QList<Entry> entries;
    for (const auto &[order, name] : files) {
        for (const Item &item : ReadItems(dataDirectory, name))
            entries.append({name, item});
    }
    return entries;
}

QByteArray ItemCalendarWriter::write(const QList<Entry> &entries, const QDate &today, const QDateTime &stamp,
                                     QList<Skipped> *skipped)
{
    icalcomponent *calendar = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                  icalproperty_new_prodid("-//QX Vantle//QX Vantle 2.0//EN"),
                                                  nullptr);
    const icaltimetype stampTime = icaltime_from_timet_with_zone(time_t(stamp.toSecsSinceEpoch()), 0,
                                                                 icaltimezone_get_utc_timezone());
    QHash<QString, int> repeats;
    for (const Entry &entry : entries) {
        const auto key = ItemFileKey::fromFileName(entry.fileName);
        const auto time = ClockTime::read(entry.item.Time);
        const QDate start = key ? (key->kind() == Daily ? key->sampleDate() : key->firstOnOrAfter(today)) : QDate();
        QString reason;
        if (!key)
            reason = QCoreApplication::translate("ItemCalendarWriter", "not an item file");
        else if (!time)
            reason = QCoreApplication::translate("ItemCalendarWriter", "the time does not read as a time of day");
        else if (!start.isValid())
            reason = QCoreApplication::translate("ItemCalendarWriter", "no date for it within nine years");
        if (!reason.isEmpty()) {
            if (skipped)
                skipped->append({entry, reason});
            continue;
        }

        const QString identity = entry.fileName + QLatin1Char('\n') + entry.item.Time + QLatin1Char('\n') + entry.item.Message;
        const QByteArray uid = uidOf(entry, repeats[identity]++);
        const QByteArray message = entry.item.Message.toUtf8();

        icalcomponent *event = icalcomponent_new_vevent();
        icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stampTime));
        icalcomponent_add_property(event, icalproperty_new_dtstart(floatingTime(start, *time)));
        icalcomponent_add_property(event, icalproperty_new_summary(message.constData()));
        const icalrecurrencetype rule = recurrence(*key);
        if (rule.freq != ICAL_NO_RECURRENCE)
            icalcomponent_add_property(event, icalproperty_new_rrule(rule));

        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        icalcomponent *alarm = icalcomponent_vanew(ICAL_VALARM_COMPONENT, icalproperty_new_action(ICAL_ACTION_DISPLAY),
                                                   icalproperty_new_trigger(trigger),
                                                   icalproperty_new_description(message.constData()), nullptr);
        icalcomponent_add_component(event, alarm);
        icalcomponent_add_component(calendar, event);
    }
    char *text = icalcomponent_as_ical_string_r(calendar);
    QByteArray result(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);
    return result;
}
