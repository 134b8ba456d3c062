// Integer text: the one integer syntax of files and cells. Checks the parser
// against the syntax written out plainly, and that every value it gives
// reads back from its decimal and hexadecimal forms.

#include "common/inttext.h"
#include "fuzzinput.h"

#include <optional>

namespace {

// Leading blanks, at most one sign, an optional hex prefix, then at least one digit of that base;
// anything else gives no value.
std::optional<int64_t> plainParse(const QString& text) {
    QString t = text;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    // Prefixes are tried in order and the first match wins: "0x1F" matches "0x", leaving "1F" in
    // base 16.
    for (const char* prefix : {"$", "0x", "0X", "x", "X"})
        if (t.startsWith(QLatin1String(prefix))) {
            base = 16;
            t.remove(0, static_cast<qsizetype>(qstrlen(prefix)));
            break;
        }
    if (t.isEmpty())
        return std::nullopt;
    int64_t value = 0;
    for (const QChar c : t) {
        const QString digits = QStringLiteral("0123456789abcdef").left(base);
        const qsizetype d = digits.indexOf(c.toLower());
        // Only ASCII characters can be digits.
        if (c.unicode() > 127 || d < 0)
            return std::nullopt;
        value = value * base + d;
        // Stopping once past 2^32 keeps value from overflowing on long digit strings; the check
        // after the sign decides the exact range.
        if (value > (int64_t(1) << 32))
            return std::nullopt;
    }
    value = negative ? -value : value;
    // "-$80000000" gives -2147483648 and is kept, while "$80000000" gives 2147483648 and is
    // refused.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

void check(const QString& text) {
    const std::optional<int32_t> v = parseIntText(text);
    const std::optional<int64_t> plain = plainParse(text);
    FUZZ_CHECK(v.has_value() == plain.has_value());
    if (!v)
        return;
    FUZZ_CHECK(*v == *plain);
    FUZZ_CHECK(parseIntText(QString::number(*v)) == v);
    // The magnitude is taken in 64 bits because negating INT32_MIN overflows int32; it becomes
    // 0x80000000.
    const QString hex = hexText(static_cast<uint32_t>(*v < 0 ? -int64_t(*v) : *v), 5);
    FUZZ_CHECK(hex.size() >= 5);
    // The sign goes before the "$" prefix, the order the parser reads them in.
    FUZZ_CHECK(parseIntText((*v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + hex) == v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // The same bytes are tried as Windows-1252 and as UTF-8, which can give two different strings
    // to parse.
    check(TextFile::fromWindows1252(bytes));
    check(QString::fromUtf8(bytes));
    return 0;
}
