/*
 * Converts a trend window's contents to and from key=value lines. lines() writes span_s and then
 * four numbered keys for each of at most 16 variables. fromLines() reads them back through
 * KeyValueList and replaces each bad value with a default instead of failing. A fixed palette
 * gives each row a colour when none is stored.
 */
#include "trendcontents.h"

#include "common/keyvaluelist.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const char* const kColors[TrendContents::kMaxVariables] = {
    "#ff0000", "#008000", "#000080", "#ff00ff", "#008080", "#808000", "#800000", "#0000ff",
    "#ff8000", "#00a0a0", "#800080", "#404040", "#a05000", "#00c000", "#5050ff", "#c00060"};

QString key(const char* name, int i) {
    return QLatin1String(name) + QString::number(i);
}

} // namespace

QString TrendContents::defaultColor(int row) {
    // Rows outside 0..15 take the nearest end, so -3 gives the first colour and 20 the last.
    return QString::fromLatin1(kColors[std::clamp(row, 0, kMaxVariables - 1)]);
}

bool TrendContents::isLetter(const QString& letter) {
    static const QStringList letters = {"D", "U", "$", "#", "F", "N", "G"};
    return letters.contains(letter);
}

QStringList TrendContents::lines() const {
    QStringList out{QStringLiteral("span_s=") + QString::number(spanSeconds, 'g', 15)};
    for (size_t k = 0; k < variables.size() && k < kMaxVariables; ++k) {
        const Variable& v = variables[k];
        const int i = static_cast<int>(k) + 1;
        // One line per key: a line break would start another key.
        auto oneLine = [](QString s) {
            return s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        };
        out << key("var", i) + QLatin1Char('=') + oneLine(v.reference)
            << key("rep", i) + QLatin1Char('=') + v.letter
            << key("norm", i) + QLatin1Char('=') + oneLine(v.scaling)
            << key("color", i) + QLatin1Char('=') + v.color;
    }
    return out;
}

TrendContents TrendContents::fromLines(const QStringList& lines) {
    static const QRegularExpression color(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const KeyValueList keys(lines);
    TrendContents c;
    bool ok = false;
    const double span = keys.valueOr(QStringLiteral("span_s")).trimmed().toDouble(&ok);
    // std::clamp would pass a NaN through unchanged, so a NaN span keeps the default. Any other
    // number is moved to the nearest bound, so 5 becomes 10 and 100000 becomes 86400.
    if (ok && !std::isnan(span))
        c.spanSeconds = std::clamp(span, kMinSpan, kMaxSpan);
    for (int i = 1; i <= kMaxVariables; ++i) {
        const auto reference = keys.value(key("var", i));
        // A gap ends the list, so with only var1 and var3 present, one variable is read.
        if (!reference)
            break;
        Variable v;
        v.reference = *reference;
        const QString letter = keys.valueOr(key("rep", i)).trimmed();
        v.letter = isLetter(letter) ? letter : QStringLiteral("D");
        v.scaling = keys.valueOr(key("norm", i));
        const QString col = keys.valueOr(key("color", i)).trimmed();
        // Only # followed by exactly six hex digits passes, and it is stored in lower case:
        // #FF8000 becomes #ff8000, while red falls back to the default of row i-1.
        v.color = color.match(col).hasMatch() ? col.toLower() : defaultColor(i - 1);
        c.variables.push_back(v);
    }
    return c;
}
