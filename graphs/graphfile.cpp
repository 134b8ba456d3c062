#include "graphfile.h"

#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/textfile.h"
#include "values/representation.h"

#include <cmath>

namespace GraphFile {

namespace {

constexpr double kLargestStored = 1.79769313486231e308;

QString flag(bool on) {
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
    if (const auto d = Representation::parseFraction(t); d && std::isfinite(*d))
        return *d != 0;
    return std::nullopt;
}

QString number(int k) {
    return QString::number(k);
}

QString key(const char* name, int n) {
    return QLatin1String(name) + QString::number(n);
}

} // namespace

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
    lines << QStringLiteral("LegendePosition=") + flag(options.legendRight);
    lines << QStringLiteral("Legendetruelength=") + flag(options.legendFullLength);
    for (int w = 0; w < 5; ++w)
        lines << key("breite", w + 1) + QLatin1Char('=') + flag(options.widthChecked[w]);
    return lines;
}

void applySettingsLines(const QStringList& lines, GraphSettings& settings,
                        GraphViewOptions& options) {
    const KeyValueList keys(lines);
    const auto value = [&keys](const QString& key) { return keys.valueOr(key); };
    TZuord& z = settings.zuord;

    for (int k = 0; k < 4; ++k) {
        z.koordenable[k] = value(key("koordenable", k + 1)) == u"1";
        z.hexenable[k] = value(key("hexenable", k + 1)) == u"1";
    }
    for (int q = 0; q < 16; ++q)
        z.varname[q] = value(key("varname", q + 1));
    for (int q = 0; q < 16; ++q) {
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

    options.legendRight = readBoolean(value(QStringLiteral("LegendePosition"))).value_or(true);
    options.legendFullLength =
        readBoolean(value(QStringLiteral("Legendetruelength"))).value_or(true);
    options.rightChecked = options.legendRight;
    options.bottomChecked = !options.legendRight;
    options.unlimitedChecked = options.legendFullLength;
    options.limitedChecked = !options.legendFullLength;

    for (int w = 0; w < 5; ++w) {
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

QStringList dataLines(const QString& path, uint16_t plugCode, const GraphSettings& settings,
                      const SampleBuffer& samples) {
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
        for (int row = 0; row < 3; ++row)
            line += Representation::formatGeneral(samples.rows[row][i], 15) + QLatin1Char('\t');
        lines << line;
    }
    return lines;
}

} // namespace GraphFile
