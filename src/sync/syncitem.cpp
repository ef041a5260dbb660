/*
 * Puts item files and repeating items into the form in which sync compares them. The file name
 * alone decides an item's kind, and names with an impossible date or day get none, so a caller can
 * skip them. A repeating item is reduced to a digest of its calendar in sorted order, held where
 * other items have their time, so the ordinary comparison of two items also notices a change
 * inside the calendar.
 */
#include "syncitem.h"

#include "itemfilename.h"
#include "repeatingstore.h"

#include <QCryptographicHash>
#include <QDate>

#include <libical/ical.h>

#include <algorithm>
#include <QRegularExpression>

std::optional<ItemKind> itemFileKind(const QString &fileName)
{
    static const QRegularExpression dated(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})\\.pdt$"));
    static const QRegularExpression monthly(QStringLiteral("^Day_([1-9]\\d?)\\.pdt$"));
    static const QRegularExpression yearly(QStringLiteral("^Yly_(\\d{2})(\\d{2})\\.pdt$"));

    if (const auto m = dated.match(fileName); m.hasMatch()) {
        if (QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
            return Daily;
        // Eight digits fit none of the later patterns, so an impossible date such as 20010230.pdt
        // is settled here.
        return std::nullopt;
    }
    for (const QString &stem : WeekdayFileNames) {
        if (fileName == stem + QStringLiteral(".pdt"))
            return Weekly;
    }
    // The pattern lets 1 to 99 through without a leading zero: Day_05.pdt does not match at all,
    // while Day_32.pdt matches and is refused by the range.
    if (const auto m = monthly.match(fileName); m.hasMatch())
        return m.captured(1).toInt() <= 31 ? std::optional(Monthly) : std::nullopt;
    if (const auto m = yearly.match(fileName); m.hasMatch()) {
        // 2000 is a leap year, so 29 February counts.
        if (QDate(2000, m.captured(1).toInt(), m.captured(2).toInt()).isValid())
            return Yearly;
    }
    return std::nullopt;
}

bool SyncItem::isRepeating() const
{
    return fileName.startsWith(RepeatingStore::FolderName + QLatin1Char('/'));
}

namespace {

// A component's text with its properties and its components each in sorted order: servers
// store an event with its lines in an order of their own, which changes nothing in it.
QByteArray canonical(icalcomponent *component)
{
    QList<QByteArray> lines;
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        // The _r call hands over a buffer the caller must free; the byte array holds its own copy
        // by then.
        char *text = icalproperty_as_ical_string_r(p);
        lines.append(QByteArray(text));
        icalmemory_free_buffer(text);
    }
    std::sort(lines.begin(), lines.end());
    QList<QByteArray> children;
    for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        children.append(canonical(c));
    std::sort(children.begin(), children.end());
    const QByteArray kind = icalcomponent_kind_to_string(icalcomponent_isa(component));
    return "BEGIN:" + kind + "\n" + lines.join() + children.join() + "END:" + kind + "\n";
}

} // namespace

SyncItem repeatingSyncItem(const RepeatingItem &item)
{
    const QByteArray text = item.toICalendar();
    // Without a calendar to sort, the raw text is hashed, and then the order of its lines counts.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(item.calendar() ? canonical(item.calendar()) : text, QCryptographicHash::Sha1).toHex());
    return SyncItem{RepeatingStore::FolderName + QLatin1Char('/') + RepeatingStore::fileName(item.uid()),
                    {digest, item.message()}, text};
}
