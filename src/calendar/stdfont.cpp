/*
 * Converts between the stored font and Qt's QFont, one function for each direction. The charset
 * takes no part: toQFont leaves it out, and a font made by fromQFont has the default 0.
 */
#include "stdfont.h"

#include <QFontInfo>

#include <algorithm>

StdFont::StdFont()
    : m_name(QStringLiteral("MS Sans Serif"))
    , m_size(8.25)
{
}

QFont StdFont::toQFont() const
{
    QFont font;
    font.setFamily(m_name);
    if (m_size > 0)
        font.setPointSizeF(m_size);
    // A weight of 0 or -5 becomes 400, 1200 becomes 1000, and 700 passes unchanged.
    const int weight = m_weight <= 0 ? int(WeightNormal) : std::min(int(m_weight), 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(m_italic);
    font.setUnderline(m_underline);
    font.setStrikeOut(m_strikethrough);
    return font;
}

std::shared_ptr<StdFont> StdFont::fromQFont(const QFont &font)
{
    auto result = std::make_shared<StdFont>();
    result->setName(font.family());
    // A font sized in pixels has no point size; take the size it shows at.
    result->setSize(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF());
    result->setWeight(short(font.weight()));
    result->setItalic(font.italic());
    result->setUnderline(font.underline());
    result->setStrikethrough(font.strikeOut());
    return result;
}
