/*
 * Reads, checks and writes units.txt, and converts between raw controller words and values in
 * units. parseLines keeps only the first line of each case-folded name and turns it into an Entry
 * or a Damage. first_ maps each folded key to an entry index or to -1 minus a damage index, so
 * find and damageOf share one lookup. toUnits and toRaw go through Representation as if the value
 * were typed into a parameter window, with the scaling given as comma text. The graph helpers map
 * entries onto the graphic windows' description indexes.
 */
#include "units.h"

#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/textfile.h"
#include "common/zorlerror.h"
#include "representation.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace Units {

namespace {

// Used by graphScaling when an entry has no scaling value.
constexpr double kDefaultGraphScaling = 32768.0;

// The conversions read the comma; 17 digits keep a double exact.
QString commaText(double value) {
    // For example 0.5 becomes "0,5".
    return QString::number(value, 'g', 17).replace(u'.', u',');
}

} // namespace

QString Damage::text() const {
    return QStringLiteral("%1 line %2: %3").arg(QLatin1String(kFileName)).arg(line).arg(reason);
}

// Checks in this order: empty or blank, blanks around, '=', then a leading '@' or '#'. For example
// " n" gives the blanks message. '#' starts a comment line, and the period key starts with '@'.
QString nameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("no variable name");
    if (name.trimmed() != name)
        return QStringLiteral("blanks around the name '%1'").arg(name);
    if (name.contains(u'='))
        return QStringLiteral("'=' in the name '%1'").arg(name);
    if (name.startsWith(u'@') || name.startsWith(u'#'))
        return QStringLiteral("the name '%1' starts with '%2'").arg(name, name.left(1));
    return {};
}

// For example "N;3000;rpm" gives letter N, scaling 3000 and unit "rpm", while "N;3000" fails for
// lack of a third field.
Parsed parseValue(const QString& name, const QString& value) {
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        return {std::nullopt, problem};
    const QStringList fields = value.split(u';');
    if (fields.size() < 3)
        return {std::nullopt, QStringLiteral("'%1' is not type;scaling value;unit").arg(value)};
    Entry e;
    e.name = name;
    e.letter = fields[0].trimmed();
    if (!Representation::isDescriptionType(e.letter))
        return {std::nullopt, QStringLiteral("unknown description type '%1'").arg(fields[0])};
    const QString scaling = fields[1].trimmed();
    // An empty scaling field leaves scaling unset.
    if (!scaling.isEmpty()) {
        e.scaling = Representation::parseFractionEitherPoint(scaling);
        // The conversions run in single precision: beyond its range every
        // value would read as infinite.
        if (e.scaling && !(std::fabs(*e.scaling) <= std::numeric_limits<float>::max()))
            e.scaling.reset();
        if (!e.scaling)
            return {std::nullopt, QStringLiteral("'%1' is not a scaling value").arg(fields[1])};
    }
    // N is refused both without a scaling and with a scaling of 0.
    if (e.letter == u"N" && (!e.scaling || *e.scaling == 0.0))
        return {std::nullopt, QStringLiteral("N needs a scaling value other than 0")};
    // A unit may hold ";" itself.
    e.unit = fields.mid(2).join(u';').trimmed();
    return {e, {}};
}

QString valueText(const Entry& entry) {
    const QString scaling =
        entry.scaling ? Representation::formatGeneral(*entry.scaling, 15) : QString();
    return entry.letter + u';' + scaling + u';' + entry.unit;
}

// Only inserts when the key is absent, so the first call for a name wins.
void Table::addKey(const QString& key, int slot) {
    // As in the catalog, the first line of a name wins.
    const QString folded = key.toCaseFolded();
    if (!first_.contains(folded))
        first_.insert(folded, slot);
}

Table Table::parseLines(const QStringList& lines) {
    Table t;
    bool periodSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const QString key = KeyValueList::keyOf(line).trimmed();
        const QString value = KeyValueList::valueOf(line);
        // Such a line becomes damage with an empty name and claims no key.
        if (!line.contains(u'=')) {
            t.damage_.append({number, {}, QStringLiteral("no '=' in '%1'").arg(line)});
            continue;
        }
        // Only the first period line counts. When it is invalid, samplePeriodUs_ stays unset and
        // the key gets a damage slot, so damageOf(kSamplePeriodKey) finds it.
        if (key.compare(QLatin1String(kSamplePeriodKey), Qt::CaseInsensitive) == 0) {
            // The first line counts, as for any key.
            if (periodSeen)
                continue;
            periodSeen = true;
            const auto us = parseIntText(value);
            if (!us || *us < 1) {
                // The first damage gets slot -1 and the third gets -3; entry slots are 0 and up.
                t.addKey(key, -1 - static_cast<int>(t.damage_.size()));
                t.damage_.append(
                    {number, key,
                     QStringLiteral("'%1' is not a sample period in microseconds").arg(value)});
            } else
                t.samplePeriodUs_ = us;
            continue;
        }
        // A later line of a name is hidden by the first, damaged or not; kept
        // as an entry, it would come to light once the table is written.
        if (nameProblem(key).isEmpty() && t.first_.contains(key.toCaseFolded()))
            continue;
        const Parsed p = parseValue(key, value);
        if (p.entry) {
            t.addKey(key, static_cast<int>(t.entries_.size()));
            t.entries_.append(*p.entry);
        } else {
            t.addKey(key, -1 - static_cast<int>(t.damage_.size()));
            t.damage_.append({number, key, p.reason});
        }
    }
    return t;
}

// The sample period is kept; only damage and the lookup are rebuilt.
void Table::setEntries(QList<Entry> entries) {
    entries_ = std::move(entries);
    damage_.clear();
    first_.clear();
    for (qsizetype i = 0; i < entries_.size(); ++i)
        addKey(entries_[i].name, static_cast<int>(i));
}

// An empty folder gives false rather than looking for units.txt under a bare file name.
bool Table::existsIn(const QString& projectFolder) {
    return !projectFolder.isEmpty() && QFileInfo(projectFolder + kFileName).isFile();
}

Table Table::load(const QString& projectFolder) {
    if (!existsIn(projectFolder))
        return {};
    return parseLines(TextFile::readLines(projectFolder + kFileName));
}

// For example "@sample_period_us=1000", then "n_ist=N;3000;rpm".
QStringList Table::lines() const {
    QStringList out;
    if (samplePeriodUs_)
        out << QLatin1String(kSamplePeriodKey) + u'=' + QString::number(*samplePeriodUs_);
    for (const Entry& e : entries_)
        out << e.name + u'=' + valueText(e);
    return out;
}

void Table::save(const QString& projectFolder) const {
    TextFile::writeLines(projectFolder + kFileName, lines());
}

std::optional<Entry> Table::find(const QString& reference) const {
    const auto slot = first_.constFind(reference.trimmed().toCaseFolded());
    // A damaged first line also gives none, so it hides any later valid line of that name.
    if (slot == first_.cend() || *slot < 0)
        return std::nullopt;
    return entries_[*slot];
}

QString Table::label(const QString& reference) const {
    const auto entry = find(reference);
    // For example "n_ist" with unit "rpm" gives "n_ist [rpm]".
    return entry && !entry->unit.isEmpty() ? reference + " [" + entry->unit + "]" : reference;
}

std::optional<Damage> Table::damageOf(const QString& reference) const {
    const auto slot = first_.constFind(reference.trimmed().toCaseFolded());
    if (slot == first_.cend() || *slot >= 0)
        return std::nullopt;
    // Reverses the slot encoding: -3 reads damage_[2].
    return damage_[-1 - *slot];
}

std::optional<double> toUnits(const Entry& entry, int32_t raw) {
    return Representation::wordNumber(entry.letter, raw,
                                      entry.scaling ? commaText(*entry.scaling) : QString());
}

std::optional<int32_t> toRaw(const Entry& entry, double value) {
    // "G" and non-finite values never convert.
    if (!std::isfinite(value) || entry.letter == u"G")
        return std::nullopt;
    const bool fraction = entry.letter == u"F" || entry.letter == u"N";
    // Types other than F and N need a whole number within ±1e9 before it becomes text; 2.5 for "D"
    // gives none.
    if (!fraction && (value != std::floor(value) || std::fabs(value) > 1e9))
        return std::nullopt;
    // As if typed into a parameter window's row of this type; "$" and "#"
    // take a number as the word's value.
    const QString letter =
        entry.letter == u"$" || entry.letter == u"#" ? QStringLiteral("U") : entry.letter;
    const QString typed = fraction ? commaText(value) : QString::number(static_cast<qint64>(value));
    const QString scaling = entry.scaling ? commaText(*entry.scaling) : QString();
    // checkSend must pass before sendValue, and only an int32_t result counts as a word.
    if (Representation::checkSend(letter, typed, scaling) != Representation::SendCheck::Ok)
        return std::nullopt;
    const auto send = Representation::sendValue(letter, typed, scaling);
    if (!send || !std::holds_alternative<int32_t>(*send))
        return std::nullopt;
    return std::get<int32_t>(*send);
}

// "G" spans the float range, and "U", "$" and "#" span 0 to 65535. The other types convert the
// signed word limits, with 0 used where a conversion fails.
Range range(const Entry& entry) {
    const QString& l = entry.letter;
    if (l == u"G") {
        constexpr double largest = std::numeric_limits<float>::max();
        return {-largest, largest};
    }
    if (l == u"U" || l == u"$" || l == u"#")
        return {0, 65535};
    // The signed words -32768 .. 32767; a negative scaling turns them round.
    const double a = toUnits(entry, -32768).value_or(0);
    const double b = toUnits(entry, 32767).value_or(0);
    // min and max sort the ends whether the scaling is positive or negative.
    return {std::min(a, b), std::max(a, b)};
}

std::optional<int32_t> graphIndex(const Entry& entry) {
    const QString& l = entry.letter;
    if (l == u"D")
        return 0;
    if (l == u"U" || l == u"$" || l == u"#")
        return 1;
    if (l == u"F")
        return 2;
    if (l == u"N")
        return 3;
    return std::nullopt;
}

double graphScaling(const Entry& entry) {
    return entry.scaling.value_or(kDefaultGraphScaling);
}

// The index must match the entry's own. Only for N must the scaling also match within a relative
// 1e-4, so with 3000 the tolerance is 0.3.
bool graphInUnits(const Entry& entry, int32_t index, double scaling) {
    const auto own = graphIndex(entry);
    if (!own || *own != index)
        return false;
    const double s = graphScaling(entry);
    return index != 3 || std::fabs(scaling - s) <= std::fabs(s) * 1e-4;
}

// At 1000 µs a span of 500 periods is 0.5 s, giving factor 1 and "ms". A span of 2000 periods is 2
// s, giving factor 0.001 and "s".
TimeScale timeScale(int32_t samplePeriodUs, double spanInPeriods) {
    const double seconds = samplePeriodUs * 1e-6;
    if (std::fabs(spanInPeriods) * seconds < 1.0)
        return {seconds * 1e3, QStringLiteral("ms")};
    return {seconds, QStringLiteral("s")};
}

// formatGeneral may give a comma; messages show '.'.
QString shortNumber(double value) {
    return Representation::formatGeneral(value, 5).replace(u',', u'.');
}

} // namespace Units
