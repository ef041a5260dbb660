/*
 * Keeps an ordered list of keyed values and turns it into text and back. WriteProperty reduces
 * each value to a small set of types before storing it, and toText spells them so that readValue
 * can tell from the text alone what kind of value to build. fromText feeds the lines it can read
 * through WriteProperty, which puts the same rules on keys and values from both sources.
 * ReadProperty then fits the stored value to the type of the caller's default. A type or escape
 * added on the writing side needs its match on the reading side.
 */
#include "propertybag.h"

#include <climits>

#include "stdfont.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringView>

#include <cmath>
#include <memory>

namespace {

const QMetaType FontType = QMetaType::fromType<StdFont>();
const QMetaType SharedFontType = QMetaType::fromType<std::shared_ptr<StdFont>>();

// Drop removes the entry under the key, while Refuse logs a warning and leaves an earlier entry as
// it was.
enum class Storable { Keep, Drop, Refuse };

// The value in the form the bag keeps: one type per kind the text form holds.
Storable normalised(const QVariant &value, QVariant &result)
{
    if (!value.isValid()) {
        return Storable::Drop;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        result = QVariant(value.toBool());
        return Storable::Keep;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        result = QVariant(value.toInt());
        return Storable::Keep;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        result = QVariant(value.toUInt());
        return Storable::Keep;
    case QMetaType::LongLong:
        result = QVariant(value.toLongLong());
        return Storable::Keep;
    case QMetaType::ULongLong:
        result = QVariant(value.toULongLong());
        return Storable::Keep;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The text form has no spelling for infinity or NaN, and doublePattern would reject them
        // on reading.
        if (!std::isfinite(number))
            return Storable::Refuse;
        result = QVariant(number);
        return Storable::Keep;
    }
    case QMetaType::QString:
        result = value;
        return Storable::Keep;
    default:
        break;
    }
    if (value.metaType() == FontType) {
        result = value;
        return Storable::Keep;
    }
    if (value.metaType() == SharedFontType) {
        const auto font = value.value<std::shared_ptr<StdFont>>();
        if (!font)
            return Storable::Drop;
        // Stores a copy of the font, so later changes to the shared object do not reach the bag.
        result = QVariant::fromValue(*font);
        return Storable::Keep;
    }
    QVariant text = value;
    // Another type with a string form, such as QDate, is kept as that text; ReadProperty can turn
    // it back when the default has that type.
    if (text.canConvert<QString>() && text.convert(QMetaType::fromType<QString>())) {
        result = text;
        return Storable::Keep;
    }
    return Storable::Refuse;
}

bool keyFitsText(const QString &key)
{
    // Each test guards a step of fromText, which trims keys, skips lines that begin with # and
    // splits at the first '='. A key a=b would be written as a=b = 1 and come back as key a.
    return !key.isEmpty() && key == key.trimmed() && !key.startsWith(u'#') && !key.contains(u'=')
           && !key.contains(u'\n') && !key.contains(u'\r');
}

// Line breaks must be escaped because toText gives an entry one line. readQuoted has to know every
// escape made here.
QString quoted(const QString &text)
{
    QString result = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate without its partner would not survive the file's UTF-8: write it escaped.
        const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                            || (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
        if (c.isSurrogate() && !paired) {
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case '"': result += QStringLiteral("\\\""); break;
        case '\\': result += QStringLiteral("\\\\"); break;
        case '\n': result += QStringLiteral("\\n"); break;
        case '\r': result += QStringLiteral("\\r"); break;
        case '\t': result += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result + u'"';
}

QString numberText(double number)
{
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QString fontText(const StdFont &font)
{
    // Name and size are always written and come first, as readFont expects; the rest appears only
    // where it differs from the plain case, for example font("MS Sans Serif", 8.25, bold, italic).
    QStringList parts{quoted(font.Name()), numberText(font.Size())};
    if (font.Weight() == StdFont::WeightBold)
        parts << QStringLiteral("bold");
    else if (font.Weight() != StdFont::WeightNormal)
        parts << QStringLiteral("weight=%1").arg(font.Weight());
    if (font.Italic())
        parts << QStringLiteral("italic");
    if (font.Underline())
        parts << QStringLiteral("underline");
    if (font.Strikethrough())
        parts << QStringLiteral("strikethrough");
    if (font.Charset() != 0)
        parts << QStringLiteral("charset=%1").arg(font.Charset());
    return QStringLiteral("font(%1)").arg(parts.join(QStringLiteral(", ")));
}

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
        // The width is not recorded: a qlonglong of 5 is written as 5 and reads back as int.
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
        // The digit count carries the type: 255 as uint gives 0x000000FF with 8 digits, while the
        // qulonglong case below writes 16, which readValue turns back into the wider type.
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value.toUInt(), 8, 16, QLatin1Char('0')).toUpper();
    case QMetaType::ULongLong:
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value.toULongLong(), 16, 16, QLatin1Char('0')).toUpper();
    case QMetaType::Double: {
        QString text = numberText(value.toDouble());
        // A whole double such as 3 would otherwise read back as an int; 1e+21 is left alone
        // because its e already marks it as a double.
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        break;
    }
    if (value.metaType() == FontType)
        return fontText(value.value<StdFont>());
    return quoted(value.toString());
}

// Reads a quoted text at the start of view; advances view past it.
std::optional<QString> readQuoted(QStringView &view)
{
    if (!view.startsWith(u'"'))
        return std::nullopt;
    QString result;
    qsizetype i = 1;
    while (i < view.size()) {
        const QChar c = view[i++];
        if (c == u'"') {
            // The view moves on only here, so a failed read leaves it where it was.
            view = view.mid(i);
            return result;
        }
        if (c != u'\\') {
            result += c;
            continue;
        }
        if (i >= view.size())
            return std::nullopt;
        const QChar escaped = view[i++];
        switch (escaped.unicode()) {
        case '"': result += u'"'; break;
        case '\\': result += u'\\'; break;
        case 'n': result += u'\n'; break;
        case 'r': result += u'\r'; break;
        case 't': result += u'\t'; break;
        case 'u': {
            if (i + 4 > view.size())
                return std::nullopt;
            ushort code = 0;
            for (const QChar digit : view.mid(i, 4)) {
                const int value = QStringLiteral("0123456789abcdef").indexOf(digit.toLower());
                if (value < 0)
                    return std::nullopt;
                code = ushort(code * 16 + value);
            }
            result += QChar(code);
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const QRegularExpression &intPattern()
{
    // Compiled once and shared. The pattern sets no limit on length, so callers must check the
    // conversion for overflow.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern;
}

const QRegularExpression &hexPattern()
{
    // At most 16 digits, which always fit a qulonglong, so readValue needs no overflow check.
    static const QRegularExpression pattern(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,16})$"));
    return pattern;
}

const QRegularExpression &doublePattern()
{
    // Takes 1., .5, 10 and 1e3. Plain digits match too, which font sizes such as 9 need, and so
    // readValue must try integers first.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+)([eE][+-]?[0-9]+)?$"));
    return pattern;
}

std::optional<double> readDouble(const QString &text)
{
    if (!doublePattern().match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<int> readInt(const QString &text, int lowest, int highest)
{
    if (!intPattern().match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

std::optional<QVariant> readFont(QStringView arguments)
{
    arguments = arguments.trimmed();
    // The quoted name is taken off before the split at commas, so a comma inside it does no harm.
    // From "MS Sans Serif", 8.25, bold the rest splits into 8.25 and bold.
    const auto name = readQuoted(arguments);
    if (!name)
        return std::nullopt;
    arguments = arguments.trimmed();
    if (!arguments.startsWith(u','))
        return std::nullopt;
    const QStringList items = arguments.mid(1).toString().split(u',');
    const auto size = readDouble(items.first().trimmed());
    if (!size || *size <= 0)
        return std::nullopt;

    StdFont font;
    font.setName(*name);
    font.setSize(*size);
    std::optional<int> weight;
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString item = items[i].trimmed().toLower();
        if (item == u"bold") {
            font.setBold(true);
        } else if (item == u"italic") {
            font.setItalic(true);
        } else if (item == u"underline") {
            font.setUnderline(true);
        } else if (item == u"strikethrough") {
            font.setStrikethrough(true);
        } else if (item.startsWith(u"weight") && item.mid(6).trimmed().startsWith(u'=')) {
            // Every weight and character set a font object holds reads back, 0 ("any") included.
            weight = readInt(item.mid(6).trimmed().mid(1).trimmed(), SHRT_MIN, SHRT_MAX);
            if (!weight)
                return std::nullopt;
        } else if (item.startsWith(u"charset") && item.mid(7).trimmed().startsWith(u'=')) {
            const auto charset = readInt(item.mid(7).trimmed().mid(1).trimmed(), SHRT_MIN, SHRT_MAX);
            if (!charset)
                return std::nullopt;
            font.setCharset(short(*charset));
        } else {
            // An unknown or empty item, as after a trailing comma, fails the whole font instead of
            // being skipped.
            return std::nullopt;
        }
    }
    // Weight last, so that it decides the boldness.
    if (weight)
        font.setWeight(short(*weight));
    return QVariant::fromValue(font);
}

std::optional<QVariant> readValue(const QString &text)
{
    if (text.startsWith(u'"')) {
        QStringView view(text);
        const auto result = readQuoted(view);
        if (!result || !view.trimmed().isEmpty())
            return std::nullopt;
        return QVariant(*result);
    }
    if (text.startsWith(QStringLiteral("font"), Qt::CaseInsensitive)) {
        const QStringView rest = QStringView(text).mid(4).trimmed();
        if (!rest.startsWith(u'(') || !rest.endsWith(u')'))
            return std::nullopt;
        return readFont(rest.mid(1, rest.size() - 2));
    }
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return QVariant(true);
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return QVariant(false);
    if (const auto hex = hexPattern().match(text); hex.hasMatch()) {
        const QString digits = hex.captured(1);
        const qulonglong number = digits.toULongLong(nullptr, 16);
        // Counts digits, not size: 0x000000FF is a uint and 0x0000000FF, with nine digits, a
        // qulonglong.
        if (digits.size() <= 8)
            return QVariant(uint(number));
        return QVariant(number);
    }
    // Must come before readDouble, which would accept plain digits. 3000000000 is too large for
    // int and becomes a qlonglong; an integer beyond 64 bits is rejected, not turned into a
    // double.
    if (intPattern().match(text).hasMatch()) {
        bool ok = false;
        if (const int number = text.toInt(&ok); ok)
            return QVariant(number);
        if (const qlonglong number = text.toLongLong(&ok); ok)
            return QVariant(number);
        return std::nullopt;
    }
    if (const auto number = readDouble(text))
        return QVariant(*number);
    return std::nullopt;
}

} // namespace

// Case is ignored, and WriteProperty searches here before it adds, so Font and font share one
// entry.
qsizetype PropertyBag::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype index = indexOf(key);
    if (index < 0)
        return defaultValue;
    const QVariant &stored = m_entries[index].value;
    if (!defaultValue.isValid())
        return stored;

    const bool storedFont = stored.metaType() == FontType;
    if (defaultValue.metaType() == SharedFontType) {
        if (!storedFont)
            return defaultValue;
        // Each read makes a new font object, so a caller may change it without touching the bag.
        return QVariant::fromValue(std::make_shared<StdFont>(stored.value<StdFont>()));
    }
    if (stored.metaType() == defaultValue.metaType())
        return stored;
    if (storedFont || defaultValue.metaType() == FontType)
        return defaultValue;
    QVariant converted = stored;
    // An int 1 read with a bool default gives true; text that is no number, read with an int
    // default, gives the default.
    if (converted.convert(defaultValue.metaType()))
        return converted;
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    if (!keyFitsText(key)) {
        qWarning("PropertyBag: key \"%s\" cannot be stored", qPrintable(key));
        return;
    }
    QVariant kept;
    const Storable storable = normalised(value, kept);
    if (storable == Storable::Refuse) {
        qWarning("PropertyBag: the value of \"%s\" (%s) cannot be stored", qPrintable(key), value.typeName());
        return;
    }

    const qsizetype index = indexOf(key);
    bool drop = storable == Storable::Drop;
    if (!drop && defaultValue.isValid()) {
        QVariant defaultKept;
        // The default goes through the same reduction, so a short 1 and an int 1 count as equal. A
        // value equal to its default is not stored, and an older entry for it is removed.
        if (normalised(defaultValue, defaultKept) == Storable::Keep)
            drop = kept == defaultKept;
    }
    if (drop) {
        if (index >= 0)
            m_entries.removeAt(index);
    } else if (index >= 0) {
        // The entry keeps its place in the order but takes the new spelling of the key.
        m_entries[index] = Entry{key, kept};
    } else {
        m_entries.append(Entry{key, kept});
    }
}

// Also false for a property last written with its default value, as that leaves no entry.
bool PropertyBag::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.key;
    return result;
}

QString PropertyBag::toText() const
{
    QString text;
    for (const Entry &entry : m_entries)
        text += entry.key + QStringLiteral(" = ") + valueText(entry.value) + u'\n';
    return text;
}

// Bad lines are reported in problems, if given, and skipped, so one of them does not cost the
// rest.
std::optional<PropertyBag> PropertyBag::fromText(const QString &text, QStringList *problems)
{
    PropertyBag bag;
    int propertyLines = 0;
    int readLines = 0;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a CRLF line end.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++propertyLines;
        const auto problem = [&](const QString &what) {
            if (problems)
                problems->append(QStringLiteral("line %1: %2").arg(i + 1).arg(what));
        };
        // The first '=' divides the line, so a value may hold more of them.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            problem(QStringLiteral("no '=' between key and value"));
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) {
            problem(QStringLiteral("no key before '='"));
            continue;
        }
        if (!keyFitsText(key)) {
            problem(QStringLiteral("the key %1 cannot be used").arg(key.left(80)));
            continue;
        }
        const QString valueText = line.mid(equals + 1).trimmed();
        const auto value = readValue(valueText);
        if (!value) {
            // Both texts go in with one arg call, so a %2 inside the key is not taken for a
            // placeholder.
            problem(QStringLiteral("the value of %1 cannot be read: %2").arg(key, valueText.left(80)));
            continue;
        }
        // A repeated key replaces the earlier value, so the last line wins.
        bag.WriteProperty(key, *value);
        ++readLines;
    }
    // Blank text or comments alone give an empty bag; nullopt is left for text with property lines
    // of which none could be read.
    if (propertyLines > 0 && readLines == 0)
        return std::nullopt;
    return bag;
}
