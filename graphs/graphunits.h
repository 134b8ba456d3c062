#pragma once

#include "graphs/graphsettings.h"
#include "graphs/plotconversion.h"
#include "values/units.h"

#include <QString>
#include <QVector>
#include <optional>

// A project's units as the graph windows and files use them: the scaling
// value and chart type a channel takes from its entry, the unit of a curve
// that is converted as its entry says, and time in seconds.
namespace GraphUnits {

// The units of the project folder, or none: outside engineering mode, without
// units.txt, or when the file cannot be read (the windows then stay raw).
Units::Table windowUnits(const QString& projectFolder, bool engineering);

// Channel c (0..2, 3 the trigger variable) takes name's entry: its scaling
// value in every chart's slot of that channel and, for 0..2, chart c+1's
// type, as a recording of that channel is plotted and saved. False without
// an entry.
bool applyEntry(const Units::Table& units, const QString& name, int c, GraphSettings& settings);

// The unit of channel c (3: the trigger variable) where settings convert it
// as its entry does, else "": a recording's chart c+1 shows channel c with
// chart c+1's type and channel c's scaling value.
QString channelUnit(const Units::Table& units, const GraphSettings& settings, int c);
// The same for slot q (0..15) of a graphic window: the channel its curve
// shows, through its chart's type and its own scaling value.
QString slotUnit(const Units::Table& units, const GraphSettings& settings, int q);

// "n_ist [rpm]", or name alone without a unit.
QString titled(const QString& name, const QString& unit);

// A chart's value-axis title in units: the names of its curves and their
// common unit ("n_ist, n_soll [rpm]"); none when a curve has no unit or the
// units differ.
std::optional<QString> chartTitle(const QStringList& names, const QStringList& units);

// Times in sample periods at time base 1 rescaled to seconds (or ms below a
// second of span), and the axis title; none without a sample period.
struct Time {
    double factor = 1;
    QString title; // "time [s]"
};
std::optional<Time> timeAxis(std::optional<int32_t> samplePeriodUs, double spanInPeriods);
void scale(QVector<double>& x, double factor);

// The trigger level, a raw word, as text in the entry's units with the
// comma, and back from such text; none where the entry cannot say it or the
// text is no value of it.
std::optional<QString> levelInUnits(const Units::Entry& entry, int32_t raw);
std::optional<int32_t> levelFromUnits(const Units::Entry& entry, const QString& text);

// A graphic window's plot in units: value-axis titles as chartTitle() gives
// them (the others stay) and the times multiplied by timeFactor.
void applyToPlot(PlotConversion::PlotResult& plot, const GraphSettings& settings,
                 const Units::Table& units, double timeFactor);

} // namespace GraphUnits
