#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>

#include <memory>

// The standard font object. The calendar holds its fonts by reference (std::shared_ptr<StdFont>):
// a caller that changes the object it gave sees the change on the next paint.
//
// Bold and Weight are one attribute seen two ways: setting Bold gives Weight 700 (true) or 400
// (false); a Weight of 600 or more reads as Bold.
class StdFont
{
public:
    static constexpr short WeightNormal = 400;
    static constexpr short WeightBold = 700;

    // "MS Sans Serif" 8.25 points, weight 400, charset 0, no style: the forms' own font.
    StdFont();

    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Points, fractional (8.25).
    double Size() const { return m_size; }
    void setSize(double size) { m_size = size; }

    bool Bold() const { return m_weight >= 600; }
    void setBold(bool bold) { m_weight = bold ? WeightBold : WeightNormal; }

    bool Italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }

    bool Underline() const { return m_underline; }
    void setUnderline(bool underline) { m_underline = underline; }

    bool Strikethrough() const { return m_strikethrough; }
    void setStrikethrough(bool strikethrough) { m_strikethrough = strikethrough; }

    short Weight() const { return m_weight; }
    void setWeight(short weight) { m_weight = weight; }

    // Kept and stored; Qt picks glyphs by Unicode, so drawing does not use it.
    short Charset() const { return m_charset; }
    void setCharset(short charset) { m_charset = charset; }

    // A size that is not positive leaves Qt's default size; a weight outside 1 to 1000 is
    // brought into that range (0, "any weight", is normal).
    QFont toQFont() const;
    static std::shared_ptr<StdFont> fromQFont(const QFont &font);

    friend bool operator==(const StdFont &, const StdFont &) = default;

private:
    QString m_name;
    double m_size;
    short m_weight = WeightNormal;
    short m_charset = 0;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
};

Q_DECLARE_METATYPE(StdFont)
Q_DECLARE_METATYPE(std::shared_ptr<StdFont>)
