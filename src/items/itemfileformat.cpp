/*
 * Converts between the bytes of an item file and its items. Reading goes through forEachLine,
 * which cuts the bytes into lines; lineItems then rejects junk, decodes the line, splits it into
 * fields and pairs them. parse and items share that path: parse keeps each line's bytes beside its
 * items for a rewrite, while items gathers the items alone and can stop early. The two encode
 * functions go the other way, one for new text and one for items that were read.
 */
#include "itemfileformat.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace ItemFileFormat {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves undefined map to the C1
// control of the same value, as the platform itself does. Every other byte is its Latin-1 code.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

QString decodeCp1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the range test
        // without this cast. Byte 0x93 takes entry 0x13 of the table, U+201C.
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Control bytes read the same in UTF-8 and Windows-1252, so the bytes can be checked at once.
bool isJunk(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return true;
    }
    return false;
}

QString trimBlanks(QStringView field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isBlank(field[begin]))
        ++begin;
    while (end > begin && isBlank(field[end - 1]))
        --end;
    return field.mid(begin, end - begin).toString();
}

// Each pass takes one field and moves pos past the comma after it. "09:00","Tea, cake" x,10:00,Nap
// gives four fields: 09:00, then Tea, cake with its comma, then 10:00 and Nap; the x is skipped.
QList<QString> splitFields(const QString &text)
{
    QList<QString> fields;
    const QChar quote = QLatin1Char('"');
    const QChar comma = QLatin1Char(',');
    qsizetype pos = 0;
    const qsizetype size = text.size();
    for (;;) {
        while (pos < size && isBlank(text[pos]))
            ++pos;
        if (pos == size) {
            // A blank line has no fields; after a comma, the empty field still counts.
            if (!fields.isEmpty())
                fields.append(QString());
            return fields;
        }
        qsizetype next;
        if (text[pos] == quote) {
            const qsizetype close = text.indexOf(quote, pos + 1);
            if (close < 0) {
                fields.append(text.mid(pos + 1));
                return fields;
            }
            fields.append(text.mid(pos + 1, close - pos - 1));
            // Searching from behind the closing quote keeps commas inside the quotes from
            // splitting the field.
            next = text.indexOf(comma, close + 1);
        } else {
            next = text.indexOf(comma, pos);
            fields.append(trimBlanks(QStringView(text).mid(pos, next < 0 ? -1 : next - pos)));
        }
        if (next < 0)
            return fields;
        pos = next + 1;
    }
}

QList<Item> lineItems(QByteArrayView content)
{
    // Checked on the raw bytes, so an overlong or binary line is never decoded or split.
    if (content.size() > MaxLineBytes || isJunk(content))
        return {};
    const QString text = decodeLine(content.toByteArray());
    const QList<QString> fields = splitFields(text);
    QList<Item> result;
    // The i + 1 bound drops an odd last field: three fields give one item, none or one give no
    // item.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        result.append(Item{fields[i], fields[i + 1]});
    return result;
}

} // namespace

// The text goes in unchecked: a double quote in it would end the field on reading, and a line
// break would split the record.
QByteArray encodeRecord(const QString &time, const QString &message)
{
    QByteArray record;
    // The 7 covers five punctuation and line-end bytes beyond the outer pair of quotes. The sizes
    // count UTF-16 units, so accented text may still make the buffer grow.
    record.reserve(time.size() + message.size() + 7);
    record += '"';
    record += time.toUtf8();
    record += "\",\"";
    record += message.toUtf8();
    record += "\"\r\n";
    return record;
}

QByteArray encodeReadRecord(const Item &item)
{
    const auto field = [](const QString &text) -> QByteArray {
        const QByteArray bytes = text.toUtf8();
        // A field such as 5" nail goes out bare; within quotes it would read back as 5.
        return text.contains(QLatin1Char('"')) ? bytes : '"' + bytes + '"';
    };
    return field(item.Time) + ',' + field(item.Message) + "\r\n";
}

QString decodeLine(const QByteArray &bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the line's end an error instead of holding it for a
    // next call. ConvertInitialBom keeps a mark that begins the line as part of its text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                  | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // One invalid sequence sends the whole line here: a lone 0xE9 becomes é, as the valid pair
    // 0xC3 0xA9 does above.
    return decodeCp1252(bytes);
}

namespace {

// Calls line(bytes with line end, bytes without) for each line until it returns false.
template<typename LineFunction>
void forEachLine(const QByteArray &bytes, bool truncated, LineFunction line)
{
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark is passed on as a line without content, so parse keeps its bytes and a rewrite
        // does not lose them.
        if (!line(QByteArrayView(bytes).first(3), QByteArrayView()))
            return;
        pos = 3;
    }
    const char *data = bytes.constData();
    const QByteArrayView view(bytes);
    while (pos < size) {
        const char *found = std::find_if(data + pos, data + size, [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype end = found - data;
        if (end == size && truncated)
            break;
        qsizetype next = end;
        // CR LF counts as one line end: in "A\r\nB" the first line ends at 1 and the next starts
        // at 3.
        if (next < size)
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
        if (!line(view.sliced(pos, next - pos), view.sliced(pos, end - pos)))
            return;
        pos = next;
    }
}

} // namespace

QList<Line> parse(const QByteArray &bytes, bool truncated)
{
    QList<Line> lines;
    forEachLine(bytes, truncated, [&](QByteArrayView whole, QByteArrayView content) {
        // Copies the views, which point into bytes, so that a Line can outlive the buffer.
        lines.append(Line{whole.toByteArray(), lineItems(content)});
        return true;
    });
    return lines;
}

QList<Item> items(const QByteArray &bytes, bool truncated)
{
    QList<Item> result;
    forEachLine(bytes, truncated, [&](QByteArrayView, QByteArrayView content) {
        for (const Item &item : lineItems(content)) {
            // Tested before appending, so exactly MaxItemsPerFile items fit; the next one ends the
            // scan, even in the middle of a line.
            if (result.size() == MaxItemsPerFile)
                return false;
            result.append(item);
        }
        return true;
    });
    return result;
}

} // namespace ItemFileFormat
