/*
 * Turns an error number and its parameters into a thrown CalendarError: the number less a base
 * picks the message, and the parameters fill its placeholders.
 */
#include "resloader.h"

#include "calendarerror.h"

#include <QCoreApplication>

const QString ResLoader::Source = QStringLiteral("TavoCalendar");

namespace {

// Message numbers are the error numbers less this base.
constexpr std::int64_t MessageBase = std::int64_t(std::int32_t(0x80040000u));

} // namespace

QString ResLoader::LoadResString(std::int32_t StringID) const
{
    switch (StringID) {
    case 2:
        return QCoreApplication::translate("ResLoader",
                                           "The value of %1 must lie between %2 and %3.");
    case 3:
        return QCoreApplication::translate("ResLoader",
                                           "The container does not allow %1 to change now.");
    default:
        // An unknown number still raises its error, with an empty message.
        return QString();
    }
}

void ResLoader::RaiseUserError(std::int32_t ErrorID, const QStringList &Params) const
{
    // Error 0x80040002 gives 2, the range message. As the base is negative in 32 bits, subtracting
    // it from a positive ErrorID could overflow there, hence the 64-bit step.
    const auto StringID = std::int32_t(std::int64_t(ErrorID) - MessageBase);
    throw CalendarError(ErrorID, Source, ReplacePlaceholders(LoadResString(StringID), Params));
}

QString ResLoader::ReplacePlaceholders(QString text, const QStringList &Params)
{
    // A placeholder is a percent sign and one digit: only the first nine parameters have one.
    const auto count = std::min<qsizetype>(Params.size(), 9);
    for (qsizetype i = 0; i < count; ++i) {
        const QString placeholder = QLatin1Char('%') + QString::number(i + 1);
        const auto at = text.indexOf(placeholder);
        // A parameter whose placeholder is absent is left out.
        if (at >= 0)
            text.replace(at, placeholder.size(), Params.at(i));
    }
    return text;
}
