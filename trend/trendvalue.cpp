/*
 * Turns a raw read into the number plotted and logged, and that number into display text, both
 * chosen by the variable's type letter.
 */
#include "trendvalue.h"

#include "values/representation.h"

namespace TrendValue {

bool readsFloat(const QString& letter) {
    return letter == u"G";
}

std::optional<double> ofWord(const QString& letter, int32_t raw, const QString& scaling) {
    // Only the low 16 bits count. A signed word of 16384 plots as 0.5 for F, or 5 for N with a
    // scaling parsed as 10.
    const int32_t word = raw & 0xFFFF;
    const double signedWord = Representation::signedView(word);
    if (letter == u"D")
        return signedWord;
    if (letter == u"F")
        return signedWord / 32768.0;
    if (letter == u"N") {
        const auto s = Representation::parseFractionEitherPoint(scaling);
        if (!s)
            return std::nullopt;
        return signedWord * *s / 32768.0;
    }
    return word; // U, $, #
}

QString text(const QString& letter, double value, QChar decimal) {
    // Integer letters are truncated toward zero, not rounded.
    if (letter == u"D" || letter == u"U" || letter == u"$" || letter == u"#")
        return QString::number(static_cast<qint64>(value));
    QString t = QString::number(value, 'g', 7);
    if (decimal != u'.')
        t.replace(u'.', decimal);
    return t;
}

} // namespace TrendValue
