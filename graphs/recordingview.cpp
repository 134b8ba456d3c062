/*
 * Builds a recording's three curves, one per chart, from channel rows 0..2. Each point sits at
 * timeBase times its sample index, and each raw sample is converted by the given settings' letter
 * and factor for its channel.
 */
#include "recordingview.h"

#include "graphs/plotconversion.h"

namespace RecordingView {

std::vector<Curve> curves(const GraphFile::GraphData& data) {
    return curves(data, data.settings);
}

std::vector<Curve> curves(const GraphFile::GraphData& data, const GraphSettings& conversions) {
    std::vector<Curve> out;
    for (int c = 0; c < 3; ++c) {
        Curve curve;
        // Names come from the data's own settings, even when the conversions come from another
        // settings object.
        curve.name = data.settings.zuord.varname[c];
        curve.chart = c + 1;
        for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
            const double raw = data.samples.rows[c][i];
            curve.x << static_cast<double>(data.settings.timeBase) * i;
            curve.y << PlotConversion::convert(conversions.vartyp[c], raw,
                                               conversions.zuord.gnormierung[c])
                           .value_or(raw);
        }
        out.push_back(std::move(curve));
    }
    return out;
}

} // namespace RecordingView
