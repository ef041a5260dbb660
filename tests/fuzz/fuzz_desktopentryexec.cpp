// The Exec value of the autostart entry.
// - Even first byte: the rest is an Exec value as found in a file. Whatever parses and can be
//   written again gives a value that parses to the same arguments, and re-writing is stable.
// - Odd first byte: the rest becomes arguments. A writable list gives one line of text with no
//   control characters that parses back to exactly those arguments; anything else is refused.
#include "desktopentryexec.h"
#include "fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool allWritable(const QStringList &arguments)
{
    return !arguments.isEmpty() && !arguments.first().isEmpty()
           && std::all_of(arguments.begin(), arguments.end(), DesktopEntryExec::isWritable);
}

bool hasControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

void checkFoundValue(const QByteArray &bytes)
{
    const std::optional<QStringList> arguments = DesktopEntryExec::parse(QString::fromUtf8(bytes));
    if (!arguments)
        return;
    FUZZ_CHECK(!arguments->isEmpty());
    if (!allWritable(*arguments))
        return;
    const std::optional<QString> value = DesktopEntryExec::execValue(*arguments);
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(DesktopEntryExec::parse(*value) == arguments);
    FUZZ_CHECK(DesktopEntryExec::execValue(*DesktopEntryExec::parse(*value)) == value);
}

void checkBuiltValue(const QByteArray &bytes)
{
    FuzzedDataProvider input(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    QStringList arguments;
    while (input.remaining_bytes() > 0 && arguments.size() < 6) {
        if (input.ConsumeBool()) {
            arguments += QString::fromUtf8(input.ConsumeRandomLengthString(60));
        } else {
            const std::string raw = input.ConsumeRandomLengthString(60);
            arguments += QString(reinterpret_cast<const QChar *>(raw.data()), qsizetype(raw.size() / 2));
        }
    }
    const std::optional<QString> value = DesktopEntryExec::execValue(arguments);
    FUZZ_CHECK(value.has_value() == allWritable(arguments));
    if (!value)
        return;
    FUZZ_CHECK(!hasControl(*value));
    FUZZ_CHECK(DesktopEntryExec::parse(*value) == arguments);
    // Read back as the file holds it: UTF-8.
    FUZZ_CHECK(DesktopEntryExec::parse(QString::fromUtf8(value->toUtf8())) == arguments);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        checkBuiltValue(rest);
    else
        checkFoundValue(rest);
    return 0;
}
