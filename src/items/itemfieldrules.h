#pragma once

#include <QDate>
#include <QString>

#include <array>

// The rules of the time and message fields of the item dialogs, kept apart from the widgets.
namespace ItemFieldRules {

// What typed or pasted text becomes in the time field: each character in upper case, a full
// stop as a colon; only digits, the colon, A and P are kept. Typing "9.30p" shows "9:30P".
QString filterTimeInput(const QString &text);

// What typed or pasted text becomes in the message field: one line, so line breaks and other
// control characters (which would make the record unreadable) are dropped; tabs stay. A straight
// double quote, which would end the field when the file is read, becomes a typographic one:
// opening at the start and after a blank or an opening bracket, closing elsewhere. So
// Call "Bob" now shows as Call “Bob” now.
QString filterMessageInput(const QString &text);

// The message without leading and trailing blanks (spaces only); inner blanks stay.
QString trimBlanks(const QString &text);

// The notices of the dialogs, word for word.
inline const QString InvalidTime = QStringLiteral("Invalid Time!");
inline const QString TimeBlank = QStringLiteral("Time cannot be blank.");
inline const QString MessageBlank = QStringLiteral("Message cannot be blank.");

// What OK makes of the two fields, for the dialogs and the command line alike.
struct CheckedFields
{
    enum class Refusal { None, TimeBlank, InvalidTime, MessageBlank };

    Refusal refusal = Refusal::None;
    QString time;    // "hh:mm" when the time reads
    QString message; // filtered and trimmed, as the field shows it after OK

    explicit operator bool() const { return refusal == Refusal::None; }
    // The dialogs' notice for the refusal; empty when there is none.
    QString notice() const;
};

// The time as the time field would take it when typed, then read as a clock time; the message
// filtered as typed and trimmed. Refused in the dialogs' order: an empty time, a time that does
// not read, an empty message.
CheckedFields checkFields(const QString &time, const QString &message);

// The captions of the new item dialog's four options for a date, by ItemKind:
// "On Sunday, 21 Nov 1999 Only", "On Every Sundays", "On Day 21 of Every Month",
// "On Day 21 of November Every Year". Names follow the default locale, except the weekly
// one, which is the weekly file's stem.
std::array<QString, 4> optionCaptions(const QDate &date);

} // namespace ItemFieldRules
