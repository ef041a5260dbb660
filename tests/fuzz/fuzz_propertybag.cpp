// The stored property-bag text, both ways.
// - Even first byte: the rest is a stored text as found. Whatever reads must write out and read
//   back as the same keys and values, and writing it again gives the same text.
// - Odd first byte: the rest builds a bag of values of every kind the text form holds. Written to
//   text and read back, it gives the same values; saved as UTF-8 too, where its texts are valid
//   UTF-16.
#include "fuzzcheck.h"
#include "propertybag.h"
#include "stdfont.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

namespace {

// Equal keys and equal values, each read in the type it was kept in.
bool sameBag(const PropertyBag &a, const PropertyBag &b)
{
    if (a.keys() != b.keys())
        return false;
    for (const QString &key : a.keys()) {
        const QVariant value = a.ReadProperty(key, QVariant());
        const QVariant other = b.ReadProperty(key, value);
        if (other.metaType() != value.metaType() || other != value)
            return false;
    }
    return true;
}

void checkStoredText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList problems;
    const std::optional<PropertyBag> bag = PropertyBag::fromText(text, &problems);
    if (!bag)
        return;
    const QString written = bag->toText();
    QStringList again;
    const std::optional<PropertyBag> back = PropertyBag::fromText(written, &again);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(again.isEmpty());
    FUZZ_CHECK(sameBag(*bag, *back));
    FUZZ_CHECK(back->toText() == written);
}

QVariant someValue(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 8)) {
    case 0:
        return input.ConsumeBool();
    case 1:
        return input.ConsumeIntegral<int>();
    case 2:
        return input.ConsumeIntegral<quint32>();
    case 3:
        return input.ConsumeIntegral<qlonglong>();
    case 4:
        return input.ConsumeIntegral<qulonglong>();
    case 5: {
        const double number = input.ConsumeFloatingPoint<double>();
        return std::isfinite(number) ? QVariant(number) : QVariant(0.5);
    }
    case 6: {
        StdFont font;
        font.setName(QString::fromUtf8(input.ConsumeRandomLengthString(40)));
        font.setSize(input.ConsumeFloatingPointInRange<double>(0.01, 1000));
        font.setWeight(input.ConsumeIntegral<short>());
        font.setCharset(input.ConsumeIntegral<short>());
        font.setItalic(input.ConsumeBool());
        font.setUnderline(input.ConsumeBool());
        font.setStrikethrough(input.ConsumeBool());
        return QVariant::fromValue(font);
    }
    case 7: {
        // Any UTF-16, unpaired surrogates and control characters included.
        const std::string raw = input.ConsumeRandomLengthString(80);
        return QString(reinterpret_cast<const QChar *>(raw.data()), qsizetype(raw.size() / 2));
    }
    default:
        return QString::fromUtf8(input.ConsumeRandomLengthString(80));
    }
}

void checkWrittenBag(const QByteArray &bytes)
{
    FuzzedDataProvider input(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    PropertyBag bag;
    while (input.remaining_bytes() > 0 && bag.keys().size() < 30) {
        const QString key = QString::fromUtf8(input.ConsumeRandomLengthString(24));
        bag.WriteProperty(key, someValue(input));
    }
    const QString text = bag.toText();
    QStringList problems;
    const std::optional<PropertyBag> back = PropertyBag::fromText(text, &problems);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(problems.isEmpty());
    FUZZ_CHECK(sameBag(bag, *back));

    // Saved as UTF-8: the text is always valid UTF-16 (lone surrogates are written escaped).
    FUZZ_CHECK(text.isValidUtf16());
    const std::optional<PropertyBag> saved = PropertyBag::fromText(QString::fromUtf8(text.toUtf8()));
    FUZZ_CHECK(saved && sameBag(bag, *saved));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (silenceQtMessages(), true);
    Q_UNUSED(silenced);
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        checkWrittenBag(rest);
    else
        checkStoredText(rest);
    return 0;
}
