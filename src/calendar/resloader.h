#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The calendar's message table and the one way its errors are raised.
class ResLoader
{
public:
    static const QString Source;

    // The message with the number StringID; empty for a number the table does not hold.
    QString LoadResString(std::int32_t StringID) const;

    // Throws CalendarError with ErrorID, the source and the message whose placeholders carry Params.
    [[noreturn]] void RaiseUserError(std::int32_t ErrorID, const QStringList &Params) const;

    // Puts Params(i) in place of the first "%<i+1>" of text, from the first parameter to the last,
    // each search running over the text as the earlier ones left it.
    static QString ReplacePlaceholders(QString text, const QStringList &Params);
};
