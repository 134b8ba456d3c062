/*
 * Connects a project's unit table to a graphic window's settings and plot. windowUnits loads the
 * table or gives an empty one. applyEntry writes an entry's scaling value and chart type into the
 * settings. channelUnit and slotUnit then check, through unitOf, whether the settings still
 * convert a channel as its entry does, and only then report its unit. chartTitle and applyToPlot
 * turn those units into value-axis titles, while the times are multiplied by the factor that
 * timeAxis derives from the sample period.
 */
#include "graphunits.h"

#include "common/zorlerror.h"
#include "values/representation.h"

namespace GraphUnits {

Units::Table windowUnits(const QString& projectFolder, bool engineering) {
    // Each of these cases gives an empty table, so every later find() fails and no unit or title
    // is ever produced.
    if (!engineering || projectFolder.isEmpty() || !Units::Table::existsIn(projectFolder))
        return {};
    try {
        return Units::Table::load(projectFolder);
    } catch (const ZorlError&) {
        return {};
    }
}

bool applyEntry(const Units::Table& units, const QString& name, int c, GraphSettings& settings) {
    const auto entry = units.find(name);
    if (!entry || c < 0 || c > 3)
        return false;
    // Index k*4+c is the position of channel c in chart k+1, so channel c's slot in every chart
    // gets the value; for c = 1 these are slots 1, 5, 9 and 13.
    for (int k = 0; k < 4; ++k)
        settings.zuord.gnormierung[static_cast<size_t>(k * 4 + c)] = Units::graphScaling(*entry);
    // An entry without a chart index leaves the chart type as it was, and the trigger variable (c
    // = 3) never sets one.
    if (const auto index = Units::graphIndex(*entry); index && c < 3)
        settings.vartyp[static_cast<size_t>(c)] = *index;
    return true;
}

namespace {

// Gives a unit only when graphInUnits accepts this chart type and scaling value for the entry; an
// unknown name or a mismatch gives "".
QString unitOf(const Units::Table& units, const QString& name, int32_t index, double scaling) {
    const auto entry = units.find(name);
    return entry && Units::graphInUnits(*entry, index, scaling) ? entry->unit : QString();
}

} // namespace

QString channelUnit(const Units::Table& units, const GraphSettings& settings, int c) {
    if (c < 0 || c > 3)
        return {};
    const QString& name = settings.zuord.varname[static_cast<size_t>(c)];
    const auto entry = units.find(name);
    if (!entry)
        return {};
    // The trigger variable has no chart of its own: its scaling value is all.
    const int32_t index =
        c < 3 ? settings.vartyp[static_cast<size_t>(c)] : Units::graphIndex(*entry).value_or(-1);
    // Channel c's own scaling value is at index c, its slot in chart 1.
    return unitOf(units, name, index, settings.zuord.gnormierung[static_cast<size_t>(c)]);
}

QString slotUnit(const Units::Table& units, const GraphSettings& settings, int q) {
    if (q < 0 || q > 15)
        return {};
    // The channel row the slot shows; any row outside 0..3, such as 5 for off, gives no unit, and
    // neither does a chart in hex display.
    const int32_t row = settings.zuord.varitemindex[static_cast<size_t>(q)];
    const auto chart = static_cast<size_t>(q / 4);
    if (row < 0 || row > 3 || settings.zuord.hexenable[chart])
        return {};
    // The name comes from the shown channel's row, while the chart type and scaling value come
    // from slot q's own chart and slot.
    return unitOf(units, settings.zuord.varname[static_cast<size_t>(row)], settings.vartyp[chart],
                  settings.zuord.gnormierung[static_cast<size_t>(q)]);
}

QString titled(const QString& name, const QString& unit) {
    return unit.isEmpty() ? name : name + " [" + unit + "]";
}

std::optional<QString> chartTitle(const QStringList& names, const QStringList& units) {
    if (names.isEmpty() || units.size() != names.size())
        return std::nullopt;
    // A single empty or differing unit cancels the title: "rpm", "rpm" passes, "rpm", "" does not.
    for (const QString& unit : units)
        if (unit.isEmpty() || unit != units.front())
            return std::nullopt;
    // Duplicate names are dropped in first-seen order: n, m, n with unit rpm give "n, m [rpm]".
    QStringList distinct;
    for (const QString& name : names)
        if (!distinct.contains(name))
            distinct << name;
    return titled(distinct.join(QStringLiteral(", ")), units.front());
}

std::optional<Time> timeAxis(std::optional<int32_t> samplePeriodUs, double spanInPeriods) {
    // A missing, zero or negative period gives no axis, and the caller keeps times in sample
    // periods.
    if (!samplePeriodUs || *samplePeriodUs <= 0)
        return std::nullopt;
    const Units::TimeScale scale = Units::timeScale(*samplePeriodUs, spanInPeriods);
    return Time{scale.factor, "time [" + scale.unit + "]"};
}

void scale(QVector<double>& x, double factor) {
    for (double& t : x)
        t *= factor;
}

std::optional<QString> levelInUnits(const Units::Entry& entry, int32_t raw) {
    // The library sends the level's low 16 bits.
    const auto value = Units::toUnits(entry, raw & 0xFFFF);
    if (!value)
        return std::nullopt;
    // Six significant digits, through the same formatter the status panels use.
    return Representation::formatGeneral(*value, 6);
}

std::optional<int32_t> levelFromUnits(const Units::Entry& entry, const QString& text) {
    const auto value = Representation::parseFraction(text);
    if (!value)
        return std::nullopt;
    // A failed conversion in toRaw is passed on as it stands.
    return Units::toRaw(entry, *value);
}

void applyToPlot(PlotConversion::PlotResult& plot, const GraphSettings& settings,
                 const Units::Table& units, double timeFactor) {
    for (int k = 0; k < 4; ++k) {
        PlotConversion::ChartPlot& chart = plot[static_cast<size_t>(k)];
        QStringList names;
        QStringList chartUnits;
        for (int c = 0; c < 4; ++c) {
            auto& curve = chart.curves[static_cast<size_t>(c)];
            // Inactive curves are neither rescaled nor counted in the title.
            if (!curve.active)
                continue;
            // Times are rescaled even in a hidden chart; only its title is skipped below.
            scale(curve.x, timeFactor);
            const int q = k * 4 + c;
            const int32_t row = settings.zuord.varitemindex[static_cast<size_t>(q)];
            names << settings.zuord.varname[static_cast<size_t>(row)];
            chartUnits << slotUnit(units, settings, q);
        }
        if (!chart.shown)
            continue;
        // When chartTitle gives none, the chart's existing axis title stays.
        if (const auto title = chartTitle(names, chartUnits))
            chart.axisTitle = title;
    }
}

} // namespace GraphUnits
