#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
class QIODevice;
class QTextStream;
// What a subcommand works with; none of it needs a display.
struct SubcommandContext
{
    QString dataDirectory; // prepared: exists and is writable
    QTextStream &out;      // standard output, UTF-8
    QTextStream &err;      // standard error, UTF-8
    QIODevice &in;         // standard input, open for reading
    QDate today;           // the clock's date (the fake clock in tests)
};
namespace SubcommandStatus {
constexpr int Ok = 0;
constexpr int DataError = 1;  // the data could not be read or written; reason on err
constexpr int UsageError = 2; // reason and a hint to --help on err
}
int runExport(const SubcommandContext &context, const QStringList &arguments);
int runImport(const SubcommandContext &context, const QStringList &arguments);
int runSync(const SubcommandContext &context, const QStringList &arguments);
