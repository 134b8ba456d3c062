/*
 * Converts between the raw words or floats a controller returns and the texts that value windows
 * show and accept, for seven type letters. Reading goes through readWord or readFloat to
 * formatGeneral. An entry goes through normaliseEntry for display, through sendValue for the value
 * to write, and through checkSend to classify it before sending. Fractions use a comma as the
 * decimal point, both in parseDecimal and in formatGeneral. Words are 16-bit, and "F" and "N"
 * scale them by 32768. ColumnRoles and Precision give each window kind its column positions and
 * digit counts.
 */
#include "representation.h"

#include "common/inttext.h"
#include "common/zorlerror.h"

#include <QByteArray>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

ColumnRoles ColumnRoles::of(WindowKind kind) {
    // Only Parameter windows get this layout; every other kind takes the struct's default members,
    // and Precision::of below works the same way.
    if (kind == WindowKind::Parameter)
        return {.address = 0,
                .variable = 1,
                .value = 2,
                .input = 3,
                .yesNo = 4,
                .type = 5,
                .scaling = 6,
                .comment = 7,
                .mark = 8};
    return {};
}

Precision Precision::of(WindowKind kind) {
    if (kind == WindowKind::Parameter)
        return {.readFraction = 5, .readFloat = 7, .entryFraction = 5, .entryFloat = 7};
    return {};
}

namespace Representation {

namespace {

// An entry's index in the table below is its tool button number; letterOfButton and buttonOfLetter
// map between the two through that index.
struct TypeInfo {
    const char* letter;
    const char* displayHint;
    const char* parameterHint;
};

// In tool button order.
constexpr std::array<TypeInfo, ToolButtonCount> types{{
    {"D", "Signed integer", "Signed Integer"},
    {"#", "Bit-representation", "Bit-representation"},
    {"$", "Hexadecimal-representation", "Hexadecimal-representation"},
    {"F", "Standardized representation between +/-1", "Standardized representation between +/-1"},
    {"G", "Float-representation", "Float-representation"},
    {"N", "Standardized representation with scaling value",
     "Standardized representation with standardization value"},
    {"U", "Unsigned integer", "Unsigned integer"},
}};

// With "F", a signed word of -32768 stands for -1.0 and 16384 for 0.5.
constexpr float WordScale = 32768.0f;

int32_t limit(int64_t v, int32_t lo, int32_t hi) {
    // Compares in 64 bits before narrowing, so large entries saturate instead of wrapping: 70000
    // limited to 0..65535 gives 65535.
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// Round half to even in float, saturated to the word range. Infinities
// saturate like any other value beyond a limit; NaN has no value.
std::optional<int32_t> roundToWord(float x) {
    // The range checks come before the cast so that it never sees a value outside int32. In the
    // default rounding mode nearbyint takes 2.5 to 2 and 3.5 to 4.
    if (std::isnan(x))
        return std::nullopt;
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    return static_cast<int32_t>(std::nearbyint(x));
}

std::optional<double> parseDecimal(const QString& text);

// A fraction as a 32-bit float. A number beyond the float range, however
// large, becomes the largest float of its sign.
std::optional<float> parseSingle(const QString& text) {
    const auto d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    constexpr float largest = std::numeric_limits<float>::max();
    // "1E40" gives the largest float. The infinities parseDecimal returns for huge numbers are
    // caught here too.
    if (std::fabs(*d) > largest)
        return *d < 0 ? -largest : largest;
    return static_cast<float>(*d);
}

std::optional<int32_t> parseHexEntry(const QString& t) {
    return parseIntText("$" + t);
}

} // namespace

QString letterOfButton(int button) {
    // A button outside the table gives an empty letter.
    if (button < 0 || button >= ToolButtonCount)
        return {};
    return QString::fromLatin1(types[button].letter);
}

int buttonOfLetter(const QString& letter) {
    // The match is exact and case-sensitive; an unknown or empty letter gives -1.
    for (int i = 0; i < ToolButtonCount; ++i)
        if (letter == QLatin1String(types[i].letter))
            return i;
    return -1;
}

bool isDescriptionType(const QString& letter) {
    return buttonOfLetter(letter) >= 0;
}

QString buttonHint(WindowKind kind, int button) {
    if (button < 0 || button >= ToolButtonCount)
        return {};
    return QString::fromLatin1(kind == WindowKind::Parameter ? types[button].parameterHint
                                                             : types[button].displayHint);
}

int32_t signedView(int32_t raw) {
    // Values above 32768 move down by 65536: 65535 becomes -1 and 40000 becomes -25536.
    return raw > 32768 ? raw - 65536 : raw;
}

// "G" is not handled here and gives no text; callers use readFloat for it. "U" shows raw as it is,
// and "$" passes a width of 4 to hexText.
std::optional<QString> readWord(const QString& letter, int32_t raw, const QString& scaling,
                                int precision) {
    if (letter == "D")
        return QString::number(signedView(raw));
    if (letter == "U")
        return QString::number(raw);
    if (letter == "$")
        return hexText(static_cast<uint32_t>(raw), 4);
    if (letter == "#")
        return formatBits(raw);
    if (letter == "F" || letter == "N") {
        if (const auto f = wordNumber(letter, raw, scaling))
            return formatGeneral(*f, precision);
    }
    return std::nullopt;
}

// "F" divides in single precision, so raw 16384 gives 0.5. "N" multiplies in double and then
// rounds to float: scaling "10" with raw 8192 gives 2.5. A scaling that is not a finite fraction
// gives no number.
std::optional<double> wordNumber(const QString& letter, int32_t raw, const QString& scaling) {
    if (letter == "D")
        return signedView(raw);
    if (letter == "U")
        return raw;
    if (letter == "F")
        return static_cast<float>(signedView(raw)) / WordScale;
    if (letter == "N") {
        const auto s = parseFraction(scaling);
        if (!s)
            return std::nullopt;
        return static_cast<float>(*s * (signedView(raw) / 32768.0));
    }
    return std::nullopt;
}

QString readFloat(float value, int precision) {
    return formatGeneral(value, precision);
}

// Only the letter's first character is examined. Input that does not parse becomes 0 rather than
// an error, and a missing "N" scaling counts as 1. For example, "F" with "0,3" gives 9830.4,
// rounded to 9830, shown as 9830/32768 to 5 digits: "0,29999".
QString normaliseEntry(const QString& letter, const QString& typed, const QString& scaling) {
    const QString t = typed.trimmed();
    const QChar c = letter.isEmpty() ? QChar() : letter.at(0);
    if (c == 'G')
        return formatGeneral(parseSingle(t).value_or(0.0f), 7);
    if (c == 'U')
        return QString::number(limit(parseIntText(t).value_or(0), 0, 65535));
    if (c == 'D')
        return QString::number(limit(parseIntText(t).value_or(0), -32768, 32767));
    if (c == 'F') {
        const float v = parseSingle(t).value_or(0.0f);
        const int32_t k = roundToWord(v * WordScale).value_or(0);
        return formatGeneral(static_cast<float>(k) / WordScale, 5);
    }
    if (c == 'N') {
        const float v = parseSingle(t).value_or(0.0f);
        const float s = parseSingle(scaling.trimmed()).value_or(1.0f);
        if (s == 0.0f)
            throw ZorlError(QStringLiteral("Floating point division by zero"));
        const int32_t k = roundToWord(v * WordScale / s).value_or(0);
        return formatGeneral(s * static_cast<float>(k) / WordScale, 5);
    }
    if (c == '$')
        return hexText(static_cast<uint32_t>(limit(parseHexEntry(t).value_or(0), 0, 65535)), 4);
    // readBits skips everything but 0 and 1, so any spacing normalises to the dotted 16-bit form.
    if (c == '#')
        return formatBits(readBits(t));
    return t;
}

std::optional<SendValue> sendValue(const QString& letter, const QString& typed,
                                   const QString& scaling) {
    const QString t = typed.trimmed();
    if (letter == "G") {
        if (const auto v = parseSingle(t))
            return SendValue{*v};
        return std::nullopt;
    }
    std::optional<int32_t> word;
    if (letter == "D") {
        if (const auto i = parseIntText(t))
            word = limit(*i, -32768, 32767);
    } else if (letter == "U") {
        if (const auto i = parseIntText(t))
            word = limit(*i, 0, 65535);
    } else if (letter == "$") {
        if (const auto i = parseHexEntry(t))
            word = limit(*i, 0, 65535);
    } else if (letter == "F") {
        if (const auto v = parseSingle(t))
            word = roundToWord(*v * WordScale);
    } else if (letter == "N") {
        const auto v = parseSingle(t);
        const auto s = parseSingle(scaling.trimmed());
        if (v && s && *s != 0.0f)
            word = roundToWord(*v * WordScale / *s);
    } else if (letter == "#") {
        word = readBits(t);
    }
    if (!word)
        return std::nullopt;
    return SendValue{*word};
}

SendCheck checkSend(const QString& letter, const QString& typed, const QString& scaling) {
    // The sendValue check comes first, so the dereferences below only run on entries that already
    // converted.
    if (!sendValue(letter, typed, scaling))
        return SendCheck::NotANumber;
    const QString t = typed.trimmed();
    // sendValue clamps, while checkSend reports the clamp: "D" with "40000" is OutOfRange here but
    // would send 32767.
    auto within = [](int64_t v, int64_t lo, int64_t hi) {
        return v >= lo && v <= hi ? SendCheck::Ok : SendCheck::OutOfRange;
    };
    // The same float arithmetic as the send conversion, without its limits.
    auto word = [&](float x) {
        return std::isfinite(x) ? within(static_cast<int64_t>(std::nearbyint(x)), -32768, 32767)
                                : SendCheck::OutOfRange;
    };
    // A number that only the float range's limit would stand for.
    const auto beyondFloat = [&] { return std::isinf(static_cast<float>(*parseDecimal(t))); };
    if (letter == "G")
        return beyondFloat() ? SendCheck::OutOfRange : SendCheck::Ok;
    if (letter == "D")
        return within(*parseIntText(t), -32768, 32767);
    if (letter == "U")
        return within(*parseIntText(t), 0, 65535);
    if (letter == "$")
        return within(*parseHexEntry(t), 0, 65535);
    if (letter == "F") {
        if (beyondFloat())
            return SendCheck::OutOfRange;
        return word(*parseSingle(t) * WordScale);
    }
    if (letter == "N") {
        if (beyondFloat())
            return SendCheck::OutOfRange;
        return word(*parseSingle(t) * WordScale / *parseSingle(scaling.trimmed()));
    }
    if (letter == "#") {
        // As readBits, but only bits and the dots of a bit string count as
        // a pattern, and one past 16 bits is not cut to its low bits.
        uint64_t acc = 0;
        bool digits = false;
        // acc / 2 is the value read so far, so seventeen 1s make it OutOfRange. "1.0.2" is
        // NotANumber, and so is "..." because it has no digit.
        for (const QChar c : t) {
            if (c != '0' && c != '1' && c != '.')
                return SendCheck::NotANumber;
            digits = digits || c != '.';
            if (c == '1')
                acc = (acc + 1) * 2;
            else if (c == '0')
                acc *= 2;
            if (acc / 2 > 0xFFFF)
                return SendCheck::OutOfRange;
        }
        return digits ? SendCheck::Ok : SendCheck::NotANumber;
    }
    return SendCheck::Ok;
}

// Prints with ',' as the decimal point and 'E' for the exponent, with precision clamped to 1..18.
// The sign is set apart, so rounding acts on the magnitude. For example, 1234.5 gives mantissa
// 12345 and e = 4: at precision 3 it prints "1,23E3", and at 7 it prints "1234,5". 0.00012 has e =
// -3 and prints "0,00012".
QString formatGeneral(double value, int precision) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    if (value == 0.0)
        return QStringLiteral("0");

    // Enough digits that the one after the last kept is exact for any double;
    // then rounded half away from zero.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*e", 60, std::fabs(value));
    QByteArray mantissa;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa.append(*p);
    int e = std::atoi(p + 1) + 1; // value = 0.d1d2... x 10^e

    QByteArray digits = mantissa.left(precision);
    if (mantissa.size() > precision && mantissa.at(precision) >= '5') {
        // The carry turns a run of 9s into 0s. When it runs off the front, a leading 1 is added
        // and e grows: 9.9996 at precision 4 becomes "1000" with e = 2, printed "10".
        int i = precision - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i < 0) {
            digits.prepend('1');
            digits.chop(1);
            ++e;
        } else {
            digits[i] = static_cast<char>(digits[i] + 1);
        }
    }
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out = value < 0 ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits);
    if (e >= -3 && e <= precision) {
        if (e <= 0) {
            out += "0," + QString(-e, '0') + d;
        } else if (d.size() <= e) {
            out += d + QString(e - d.size(), '0');
        } else {
            out += d.left(e) + ',' + d.mid(e);
        }
    } else {
        out += d.at(0);
        if (d.size() > 1)
            out += ',' + d.mid(1);
        out += 'E' + QString::number(e - 1);
    }
    return out;
}

// Prints the low 16 bits, highest first, with a dot after every four: 0x00A5 gives
// "0000.0000.1010.0101".
QString formatBits(int32_t value) {
    QString out;
    for (int bit = 15; bit >= 0; --bit) {
        out += (value >> bit) & 1 ? '1' : '0';
        if (bit % 4 == 0 && bit > 0)
            out += '.';
    }
    return out;
}

// Each 1 adds one and doubles, and each 0 doubles, so acc holds twice the value: "101" gives 2, 4,
// 10, halved to 5. Every other character is skipped.
int32_t readBits(const QString& text) {
    uint64_t acc = 0;
    for (const QChar c : text) {
        if (c == '1')
            acc = (acc + 1) * 2;
        else if (c == '0')
            acc *= 2;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(acc / 2));
}

// Unlike parseSingle, which saturates, this rejects the infinities parseDecimal returns for
// numbers too large for a double.
std::optional<double> parseFraction(const QString& text) {
    const auto v = parseDecimal(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// Text that fails with a comma is not retried, so "1,000.5" stays rejected. Text without a comma
// gets its dots turned into commas: "2.5" is read as 2,5.
std::optional<double> parseFractionEitherPoint(const QString& text) {
    if (const auto v = parseFraction(text))
        return v;
    if (text.contains(QLatin1Char(',')))
        return std::nullopt;
    return parseFraction(QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
}

namespace {

// The fraction syntax; a number too large for a double is an infinity of its sign.
std::optional<double> parseDecimal(const QString& text) {
    // The accepted form is trimmed text with an optional sign, ASCII digits, optionally a comma
    // and more digits, at least one digit in all, and an optional E with an optional sign and at
    // least one digit. So ",5" and "5," parse and "1E" does not. The text is rebuilt in C form for
    // from_chars, which does not take a leading '+', so a '+' is dropped.
    const QString t = text.trimmed();
    int i = 0;
    const int n = t.size();
    QByteArray ascii;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-')
            ascii.append('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ascii.append(static_cast<char>(t[i].unicode()));
        ++mantissaDigits;
        ++i;
    }
    if (i < n && t[i] == ',') {
        ascii.append('.');
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ascii.append(static_cast<char>(t[i].unicode()));
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ascii.append('e');
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            ascii.append(static_cast<char>(t[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ascii.append(static_cast<char>(t[i].unicode()));
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    const char* first = ascii.constData();
    const char* last = first + ascii.size();
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double is as good as zero; too large is no number.
        long double wide = 0;
        const auto [wideEnd, wideEc] = std::from_chars(first, last, wide);
        const bool tiny =
            wideEc == std::errc() && wideEnd == last ? std::fabs(wide) < 1 : ascii.contains("e-");
        const bool negative = ascii.startsWith('-');
        if (tiny)
            return negative ? -0.0 : 0.0;
        constexpr double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Right-aligns by adding leading blanks until the caller's measure of the text reaches 10 less
// than the column width. Text already that wide comes back unchanged.
QString padForColumn(const QString& text, int columnWidth, const TextWidth& width) {
    QString out = text;
    int w = width(out);
    while (w < columnWidth - 10) {
        const int wider = width(QLatin1Char(' ') + out);
        if (wider <= w) // a blank that takes no room would pad for ever
            break;
        out.prepend(QLatin1Char(' '));
        w = wider;
    }
    return out;
}

} // namespace Representation
