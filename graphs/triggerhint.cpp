/*
 * Builds the three texts shown beside the trigger level from an optional scaling text and the
 * level's text. Only the level's low 16 bits are used. When the scaling parses as a fraction, the
 * level is converted into its "N" meaning. Otherwise only the raw signed value is shown.
 * catalogScaling looks the reference up in the variable catalog.
 */
#include "triggerhint.h"

#include "common/inttext.h"
#include "graphs/plotconversion.h"
#include "values/representation.h"
#include "values/resolution.h"

namespace TriggerHint {

Texts texts(const std::optional<QString>& scaling, const QString& levelText) {
    const QString none = QStringLiteral("-");
    const std::optional<int32_t> level = parseIntText(levelText);
    // The library sends the level's low 16 bits.
    const int32_t word = level ? (*level & 0xFFFF) : 0;
    if (const auto factor = scaling ? Representation::parseFraction(*scaling) : std::nullopt) {
        // The charts' "N": the signed word times the scaling value / 32768.
        const double value = PlotConversion::convert(3, word, *factor).value_or(0);
        return {scaling->trimmed(), QStringLiteral("N"),
                level ? QStringLiteral("= ") + Representation::formatGeneral(value, 5) : none};
    }
    // The word is shown signed, so a level of 65535 reads "= -1 raw".
    return {none, none, level ? QStringLiteral("= %1 raw").arg(static_cast<int16_t>(word)) : none};
}

std::optional<QString> catalogScaling(const QStringList& catalog, const QString& reference) {
    if (reference.trimmed().isEmpty())
        return std::nullopt;
    const auto hit = Resolution::catalogAddress(catalog, reference);
    if (!hit)
        return std::nullopt;
    return hit->scaling;
}

} // namespace TriggerHint
