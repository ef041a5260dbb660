#pragma once

#include "item.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The bytes of an item file: one record per line, "time","message" and CR LF, nothing escaped.
//
// Reading keeps every complete pair it can from files this program never wrote:
// - A record is one line. Lines end with LF, CR LF or a lone CR. One damaged line costs at most
//   its own items and never shifts the rest of the file into the wrong fields.
// - Each line is decoded on its own: UTF-8 when it is valid UTF-8, otherwise Windows-1252, the
//   code page of files written on the original platform. Old lines and lines added since both
//   keep their accents. A UTF-8 byte-order mark at the start of the file is skipped.
// - Fields are separated by commas. Blanks (space, tab) before a field are skipped.
// - A field that begins with a double quote runs to the next double quote, or to the line end
//   when no quote closes it. Text between a closing quote and the next comma is ignored.
// - An unquoted field runs to the next comma or the line end, without surrounding blanks.
// - A line's fields pair up two at a time, time then message; an odd field left at the end of
//   a line is dropped. A blank line has no fields.
// - A line holding control characters other than tab (binary junk), or longer than
//   MaxLineBytes, gives no items.
// Lines that give no items are still kept as bytes, so a rewrite carries them over unchanged.
namespace ItemFileFormat {

// Far above anything a day holds; beyond these the file is damaged, and reading it whole or
// listing every pair it yields would stall the program. The day list shows the items of a
// longer file's first MaxFileBytes; a rewrite leaves such a file alone.
inline constexpr qsizetype MaxFileBytes = 1024 * 1024;
inline constexpr qsizetype MaxLineBytes = 128 * 1024;
inline constexpr qsizetype MaxItemsPerFile = 1000;

// One line of a file: its bytes exactly as stored, line end included, and the items it gives.
struct Line
{
    QByteArray bytes;
    QList<Item> items;
};

// The record for one item, UTF-8.
QByteArray encodeRecord(const QString &time, const QString &message);

// The record for an item read from a file, so that it reads back as the same item: as
// encodeRecord, except that a field holding a double quote is written without quotes. Only an
// unquoted field can hold one, and such a field has no comma and no blanks around it.
// Unmatched items on a line that a rewrite changes are written so.
QByteArray encodeReadRecord(const Item &item);

// Splits a file into lines. With truncated set, the bytes are only the start of a longer file
// and an unfinished last line is left out.
QList<Line> parse(const QByteArray &bytes, bool truncated = false);

// The items of a file in order, at most MaxItemsPerFile; reading stops there.
QList<Item> items(const QByteArray &bytes, bool truncated = false);

// A line's text: UTF-8 when valid, otherwise Windows-1252.
QString decodeLine(const QByteArray &bytes);

} // namespace ItemFileFormat
