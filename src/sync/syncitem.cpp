#include "syncitem.h"

#include "itemfilename.h"
#include "repeatingstore.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>

std::optional<ItemKind> itemFileKind(const QString &fileName)
{
    static const QRegularExpression dated(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})\\.pdt$"));
    static const QRegularExpression monthly(QStringLiteral("^Day_([1-9]\\d?)\\.pdt$"));
    static const QRegularExpression yearly(QStringLiteral("^Yly_(\\d{2})(\\d{2})\\.pdt$"));

    if (const auto m = dated.match(fileName); m.hasMatch()) {
        if (QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
            return Daily;
        return std::nullopt;
    }
    for (const QString &stem : WeekdayFileNames) {
        if (fileName == stem + QStringLiteral(".pdt"))
            return Weekly;
    }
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

SyncItem repeatingSyncItem(const RepeatingItem &item)
{
    const QByteArray text = item.toICalendar();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
    return SyncItem{RepeatingStore::FolderName + QLatin1Char('/') + RepeatingStore::fileName(item.uid()),
                    {digest, item.message()}, text};
}
