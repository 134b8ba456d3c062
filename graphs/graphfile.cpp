#include "graphfile.h"

#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/textfile.h"
#include "common/zorlerror.h"
#include "values/representation.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GraphFile {

namespace {

// Upper bound on the magnitude of a gnormierung value taken back from a settings file.
constexpr double kLargestStored = 1.79769313486231e308;

QString flag(bool on) {
    // True is written as -1; readBoolean reads any non-zero number as true, so the value
    // round-trips.
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// A number (0 false, anything else true) or True/False in any letter case.
std::optional<bool> readBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = parseIntText(t))
        return *n != 0;
    // A fraction such as 0.5 counts as true, while NaN or infinity is refused rather than taken as
    // true.
    if (const auto d = Representation::parseFraction(t); d && std::isfinite(*d))
        return *d != 0;
    return std::nullopt;
}

QString number(int k) {
    return QString::number(k);
}

// key("varname", 3) gives "varname3"; most groups pass a 1-based number, but the vartyp keys are
// numbered from 0.
QString key(const char* name, int n) {
    return QLatin1String(name) + QString::number(n);
}

} // namespace

// Emits 4+4+16+16+16+16+4+2+5 = 83 lines in a fixed order.
QStringList settingsLines(const GraphSettings& settings, const GraphViewOptions& options) {
    const TZuord& z = settings.zuord;
    QStringList lines;
    for (int k = 0; k < 4; ++k)
        lines << key("koordenable", k + 1) + QLatin1Char('=') +
                     QLatin1String(z.koordenable[k] ? "1" : "0");
    for (int k = 0; k < 4; ++k)
        lines << key("hexenable", k + 1) + QLatin1Char('=') +
                     QLatin1String(z.hexenable[k] ? "1" : "0");
    for (int q = 0; q < 16; ++q)
        lines << key("varname", q + 1) + QLatin1Char('=') + z.varname[q];
    for (int q = 0; q < 16; ++q)
        lines << key("varitemindex", q + 1) + QLatin1Char('=') + number(z.varitemindex[q]);
    for (int q = 0; q < 16; ++q)
        lines << key("vartypitemindex", q + 1) + QLatin1Char('=') + number(z.vartypitemindex[q]);
    for (int q = 0; q < 16; ++q)
        lines << key("gnormierung", q + 1) + QLatin1Char('=') +
                     Representation::formatGeneral(z.gnormierung[q], 15);
    for (int k = 0; k < 4; ++k)
        lines << key("vartyp", k) + QLatin1Char('=') + number(settings.vartyp[k]);
    // The legend flags and the width check marks use the -1/0 form, unlike the 1/0 of the chart
    // switches above.
    lines << QStringLiteral("LegendePosition=") + flag(options.legendRight);
    lines << QStringLiteral("Legendetruelength=") + flag(options.legendFullLength);
    for (int w = 0; w < 5; ++w)
        lines << key("breite", w + 1) + QLatin1Char('=') + flag(options.widthChecked[w]);
    return lines;
}

void applySettingsLines(const QStringList& lines, GraphSettings& settings,
                        GraphViewOptions& options) {
    // Every field is looked up by its own key through one index built from all the lines.
    const KeyValueIndex keys(lines);
    const auto value = [&keys](const QString& key) { return keys.valueOr(key); };
    TZuord& z = settings.zuord;

    for (int k = 0; k < 4; ++k) {
        // Only the exact text "1" enables a chart, so "-1" or "true" disables it and these fields
        // never keep their previous value.
        z.koordenable[k] = value(key("koordenable", k + 1)) == u"1";
        z.hexenable[k] = value(key("hexenable", k + 1)) == u"1";
    }
    for (int q = 0; q < 16; ++q)
        z.varname[q] = value(key("varname", q + 1));
    for (int q = 0; q < 16; ++q) {
        // An unreadable index keeps the slot's current value.
        if (const auto v = parseIntText(value(key("varitemindex", q + 1))))
            z.varitemindex[q] = *v;
        if (const auto v = parseIntText(value(key("vartypitemindex", q + 1))))
            z.vartypitemindex[q] = *v;
    }
    for (int q = 0; q < 16; ++q) {
        const auto v = Representation::parseFraction(value(key("gnormierung", q + 1)));
        // Beyond this, the 15 digits written would round up past the largest double.
        if (v && std::fabs(*v) <= kLargestStored)
            z.gnormierung[q] = *v;
    }
    for (int k = 0; k < 4; ++k)
        settings.vartyp[k] = parseIntText(value(key("vartyp", k))).value_or(1);

    // A missing or unreadable flag falls back to true: the legend on the right, at full length.
    options.legendRight = readBoolean(value(QStringLiteral("LegendePosition"))).value_or(true);
    options.legendFullLength =
        readBoolean(value(QStringLiteral("Legendetruelength"))).value_or(true);
    // The menu check marks follow from the two flags, so each pair of marks stays mutually
    // exclusive.
    options.rightChecked = options.legendRight;
    options.bottomChecked = !options.legendRight;
    options.unlimitedChecked = options.legendFullLength;
    options.limitedChecked = !options.legendFullLength;

    for (int w = 0; w < 5; ++w) {
        // A width that reads true or cannot be read goes through checkWidth, which takes the
        // 1-based width number; widthChecked is indexed from 0.
        if (readBoolean(value(key("breite", w + 1))).value_or(true))
            options.checkWidth(w + 1);
        else
            options.widthChecked[w] = false;
    }
}

void storeSettings(const QString& path, const GraphSettings& settings,
                   const GraphViewOptions& options) {
    TextFile::writeLines(path, settingsLines(settings, options));
}

void loadSettings(const QString& path, GraphSettings& settings, GraphViewOptions& options) {
    applySettingsLines(TextFile::readLines(path), settings, options);
}

QString descriptionLetter(int32_t index) {
    static const char* const letters[] = {"D", "U", "F", "N"};
    if (index < 0 || index > 3)
        return QStringLiteral("-");
    return QString::fromLatin1(letters[index]);
}

namespace {

// The optional line after the samples; dataLines writes it and parseDataLines reads it with the
// same text.
constexpr QLatin1String kPeriodPrefix("Sample period = ");
constexpr QLatin1String kPeriodSuffix(" us");

} // namespace

QStringList dataLines(const QString& path, uint16_t plugCode, const GraphSettings& settings,
                      const SampleBuffer& samples, std::optional<int32_t> samplePeriodUs) {
    const TZuord& z = settings.zuord;
    QStringList lines;
    lines << path;
    lines << QStringLiteral("Steckercode = ") + hexText(plugCode, 4) + QLatin1Char('h');
    lines << QStringLiteral("Zeitbasis = ") + QString::number(settings.timeBase);
    lines << QStringLiteral("Level = ") + QString::number(settings.triggerLevel);
    lines << QStringLiteral("Triggermodus = ") +
                 QLatin1String(settings.triggerFlags & GraphSettings::kManualMode ? "MANUELL"
                                                                                  : "AUTO");
    lines << QStringLiteral("Flanke = ") +
                 QLatin1String(settings.triggerFlags & GraphSettings::kFallingEdge ? "FALLEND"
                                                                                   : "STEIGEND");
    // Only slots 0 to 3 of zuord are written, one for each channel address; the trailing TAB makes
    // every field end in one, as tabFields requires.
    for (int n = 0; n < 4; ++n)
        lines << hexText(settings.channelAddress[n], 4) + QLatin1Char('\t') + z.varname[n] +
                     QLatin1Char('\t') + Representation::formatGeneral(z.gnormierung[n], 5) +
                     QLatin1Char('\t');
    QString letters;
    for (int k = 0; k < 4; ++k)
        letters += descriptionLetter(settings.vartyp[k]) + QLatin1Char('\t');
    lines << letters;
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        QString line;
        // Line i holds sample i of rows 0, 1 and 2.
        for (int row = 0; row < 3; ++row)
            line += Representation::formatGeneral(samples.rows[row][i], 15) + QLatin1Char('\t');
        lines << line;
    }
    if (samplePeriodUs)
        lines << kPeriodPrefix + QString::number(*samplePeriodUs) + kPeriodSuffix;
    return lines;
}

namespace {

constexpr int kDataLines = 11 + SampleBuffer::kPlotted;

// A line that breaks the format, with the reason shown after its number.
struct BadLine {
    int number;
    const char* reason;
};

std::optional<uint16_t> readHexWord(const QString& text) {
    // Empty text, more than four characters or surrounding space is refused before parsing; the
    // range check keeps the cast to 16 bits exact.
    if (text.isEmpty() || text.size() > 4 || text.trimmed() != text)
        return std::nullopt;
    const auto v = parseIntText(QLatin1Char('$') + text);
    if (!v || *v < 0 || *v > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(*v);
}

// The fields of a line in which every field ends with a TAB.
std::optional<QStringList> tabFields(const QString& line, int count) {
    // With every field ending in a TAB, splitting gives count+1 parts with the last one empty:
    // "a\tb\tc\t" with count 3 gives a, b, c. A missing or extra TAB changes the count and fails.
    QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != count + 1 || !fields.last().isEmpty())
        return std::nullopt;
    fields.removeLast();
    return fields;
}

std::optional<QString> afterPrefix(const QString& line, const char* prefix) {
    const QLatin1String p(prefix);
    if (!line.startsWith(p))
        return std::nullopt;
    return line.mid(p.size());
}

// The reverse of descriptionLetter: "-" maps to -1, which the file may hold, and any other text to
// -2, which the caller refuses.
int letterIndex(const QString& letter) {
    static const char* const letters[] = {"D", "U", "F", "N"};
    for (int k = 0; k < 4; ++k)
        if (letter == QLatin1String(letters[k]))
            return k;
    return letter == u"-" ? -1 : -2;
}

void parseHeaderLine(int number, const QString& line, GraphData& data) {
    GraphSettings& s = data.settings;
    switch (number) {
    case 2: {
        const auto rest = afterPrefix(line, "Steckercode = ");
        // The code must end in 'h', as dataLines writes it, and the part before it must read as a
        // word.
        const auto code =
            rest && rest->endsWith(QLatin1Char('h')) ? readHexWord(rest->chopped(1)) : std::nullopt;
        if (!code)
            throw BadLine{number, "plug code"};
        data.plugCode = *code;
        return;
    }
    case 3:
    case 4: {
        const auto rest = afterPrefix(line, number == 3 ? "Zeitbasis = " : "Level = ");
        const auto v = rest ? parseIntText(*rest) : std::nullopt;
        if (!v)
            throw BadLine{number, number == 3 ? "time base" : "trigger level"};
        // Samples lie time base apart: 0 or less puts them all on one spot.
        if (number == 3 && *v < 1)
            throw BadLine{number, "time base below 1"};
        (number == 3 ? s.timeBase : s.triggerLevel) = *v;
        return;
    }
    case 5:
    case 6: {
        const bool mode = number == 5;
        const auto rest = afterPrefix(line, mode ? "Triggermodus = " : "Flanke = ");
        const QLatin1String on(mode ? "MANUELL" : "FALLEND");
        const QLatin1String off(mode ? "AUTO" : "STEIGEND");
        if (!rest || (*rest != on && *rest != off))
            throw BadLine{number, mode ? "trigger mode" : "trigger edge"};
        // Bits are only set, never cleared, so the "off" word leaves the flag as the new
        // GraphData's settings hold it.
        if (*rest == on)
            s.triggerFlags |= mode ? GraphSettings::kManualMode : GraphSettings::kFallingEdge;
        return;
    }
    case 11: {
        const auto fields = tabFields(line, 4);
        if (!fields)
            throw BadLine{number, "chart letters"};
        for (int k = 0; k < 4; ++k) {
            const int index = letterIndex(fields->at(k));
            if (index < -1)
                throw BadLine{number, "chart letters"};
            // "-" is stored as -1, which descriptionLetter writes back as "-".
            s.vartyp[k] = index;
        }
        return;
    }
    default: { // 7 to 10: channels 1 to 3 and the trigger variable
        const int n = number - 7;
        const auto fields = tabFields(line, 3);
        const auto address = fields ? readHexWord(fields->at(0)) : std::nullopt;
        // The factor may be written with either decimal point, unlike the settings files, which
        // use parseFraction.
        const auto factor =
            fields ? Representation::parseFractionEitherPoint(fields->at(2)) : std::nullopt;
        if (!address || !factor)
            throw BadLine{number, "channel"};
        s.channelAddress[n] = *address;
        s.zuord.varname[n] = fields->at(1);
        s.zuord.gnormierung[n] = *factor;
        return;
    }
    }
}

void parseSampleLine(int number, const QString& line, SampleBuffer& samples) {
    const auto fields = tabFields(line, 3);
    if (!fields)
        throw BadLine{number, "three samples"};
    for (int row = 0; row < 3; ++row) {
        const auto v = Representation::parseFractionEitherPoint(fields->at(row));
        // Each sample must be a number from 0 to 65535; any other value fails the whole line.
        if (!v || *v < 0 || *v > 65535)
            throw BadLine{number, "sample outside 0..65535"};
        samples.rows[row][number - 12] = *v;
    }
}

} // namespace

GraphData parseDataLines(const QStringList& lines, const QString& name) {
    qsizetype count = lines.size();
    // A blank line or two after the last sample is harmless.
    while (count > kDataLines && lines[count - 1].trimmed().isEmpty())
        --count;
    GraphData data;
    try {
        for (int number = 2; number <= kDataLines; ++number) {
            if (number > count)
                throw BadLine{number, "missing"};
            const QString& line = lines[number - 1];
            if (number <= 11)
                parseHeaderLine(number, line, data);
            else
                parseSampleLine(number, line, data.samples);
        }
        // At most one line may follow the samples, and it must be the sample-period line with a
        // period of 1 or more.
        if (count > kDataLines) {
            const QString& extra = lines[kDataLines];
            const auto us =
                extra.startsWith(kPeriodPrefix) && extra.endsWith(kPeriodSuffix)
                    ? parseIntText(extra.mid(kPeriodPrefix.size()).chopped(kPeriodSuffix.size()))
                    : std::nullopt;
            if (!us || *us < 1 || count > kDataLines + 1)
                throw BadLine{us && *us >= 1 ? kDataLines + 2 : kDataLines + 1,
                              "after the last sample"};
            data.samplePeriodUs = *us;
        }
    } catch (const BadLine& bad) {
        // Every BadLine is caught here, so a caller only ever sees ZorlError.
        throw ZorlError(QStringLiteral("File \"%1\" is not a grafics data file: line %2 (%3).")
                            .arg(name)
                            .arg(bad.number)
                            .arg(QLatin1String(bad.reason)));
    }
    return data;
}

GraphData loadData(const QString& path) {
    // encodeName gives the path in the file system's own bytes, while the path text names the file
    // in messages.
    return loadData(QFile::encodeName(path), path);
}

GraphData loadData(const QByteArray& localPath, const QString& name) {
    const auto refuse = [&name](const QString& what) {
        return ZorlError(
            QStringLiteral("File \"%1\" is not a grafics data file: %2.").arg(name, what));
    };
    // A FIFO or a device would block or never end: only a regular file is
    // read, and opening does not wait for a writer.
    struct stat st {};
    // A failed stat is not refused here, so open reports the error. The check is repeated with
    // fstat on the opened descriptor because the file can change between the two calls.
    if (::stat(localPath.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw refuse(QStringLiteral("not a regular file"));
    const int fd = ::open(localPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ZorlError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(name, qt_error_string(errno)));
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw refuse(QStringLiteral("not a regular file"));
    }
    // From here QFile owns the descriptor and closes it when it is destroyed, including on each
    // throw below.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (st.st_size > kMaxDataFileBytes)
        throw refuse(QStringLiteral("larger than 1 MB"));
    // The size may have grown since: read one byte past the limit at most.
    const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw ZorlError(
            QStringLiteral("Cannot read file \"%1\": %2").arg(name, file.errorString()));
    // Exactly kMaxDataFileBytes is accepted; one byte more means the file grew past the limit
    // after fstat.
    if (bytes.size() > kMaxDataFileBytes)
        throw refuse(QStringLiteral("larger than 1 MB"));
    // The bytes are decoded as Windows-1252 and split into lines before the format check.
    return parseDataLines(TextFile::splitLines(TextFile::fromWindows1252(bytes)), name);
}

} // namespace GraphFile
