#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The host's property store: the calendar's settings saved with the form that holds it.
//
// Keys match without regard to letter case. Values are bools, whole numbers (int, and 64-bit
// where needed), OLE colours (quint32), doubles, texts and fonts. A font may be written as a
// StdFont or a std::shared_ptr<StdFont>; the bag keeps a copy of its attributes.
//
// Text form, one property per line:
//
//     Day = 1
//     ShowIterrationButtons = false
//     DayColor = 0x80000012
//     Caption = "Text with \"quotes\", \\ and \n"
//     DayNameFont = font("MS Sans Serif", 8.25, bold)
//     DayFont = font("Arial", 10, italic, underline, strikethrough, weight=550, charset=2)
//
// ints are decimal, quint32 values hexadecimal with 0x and 8 digits, doubles always carry a
// decimal point or exponent, texts are quoted with the escapes \" \\ \n \r \t \uXXXX. A font
// gives its name and size in points, then its flags in any order; "bold" is weight 700, and
// weight=N (1 to 1000) overrides it.
//
// Reading text: blank lines and lines starting with '#' are comments. Any other line that has
// no '=', an empty key or a value that does not read as above is skipped and reported; the
// other lines still count. When a key occurs twice, the later line wins.
class PropertyBag
{
public:
    // The value under key, or defaultValue when there is none. With a valid default the value is
    // given in the default's type (a font as a new shared font object when the default is one);
    // a value that cannot be given so yields the default.
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const;

    // Keeps value under key. A value equal to a valid default is not kept (an earlier value under
    // the key is dropped, so reading gives the default); a null default means always keep. A key
    // that cannot stand in the text form (empty, with '=' or a line break, blanks around it, a
    // leading '#') and a value of a kind the text form does not hold are refused with a warning;
    // a null font object drops the key.
    void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue = {});

    bool contains(const QString &key) const;
    QStringList keys() const;

    QString toText() const;

    // None only when the text has property lines and not one of them reads: it is not a property
    // list at all. problems, when given, receives a message per skipped line.
    static std::optional<PropertyBag> fromText(const QString &text, QStringList *problems = nullptr);

private:
    struct Entry
    {
        QString key;
        QVariant value;
    };

    qsizetype indexOf(const QString &key) const;

    QList<Entry> m_entries;
};
