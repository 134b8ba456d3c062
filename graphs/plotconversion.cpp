/*
 * Turns raw 16-bit samples into plotted values by description index, and builds the four charts'
 * curves from the sample rows. plotgraphic copies each chart's vartyp into its four slots,
 * converts each slot's channel row into the shared work row, and copies that row out as points
 * spaced timeBase apart. It then sets each chart's shown flag and axis title.
 */
#include "plotconversion.h"

namespace PlotConversion {

namespace {

// Reads a raw value of 32768 or more as a two's complement word: 65535 gives -1 and 32768 gives
// -32768. Smaller values pass unchanged.
double signedView(double raw) {
    return raw >= 32768.0 ? raw - 65536.0 : raw;
}

} // namespace

std::optional<double> convert(int32_t index, double raw, double gnormierung) {
    switch (index) {
    case 0:
        return signedView(raw);
    case 1:
        return raw;
    case 2:
        // The signed word scaled to -1..1: raw 49152 reads as -16384, and -16384 / 32768 = -0.5.
        return signedView(raw) / 32768.0;
    case 3:
        // Like index 2, then times the slot's factor: raw 16384 with factor 10 gives 0.5 * 10 = 5.
        return signedView(raw) * gnormierung / 32768.0;
    default:
        return std::nullopt;
    }
}

std::optional<QString> axisTitle(int32_t index) {
    switch (index) {
    case 0:
        return QStringLiteral("integer");
    case 1:
        return QStringLiteral("unsigned integer");
    case 2:
        return QStringLiteral("float point");
    case 3:
        return QStringLiteral("float standardized");
    default:
        return std::nullopt;
    }
}

QString hexAxisTitle() {
    return QStringLiteral("hexa dezimal");
}

PlotResult plotgraphic(GraphSettings& settings, SampleBuffer& samples) {
    TZuord& z = settings.zuord;
    for (int q = 0; q < 16; ++q)
        z.vartypitemindex[q] = settings.vartyp[q / 4];

    PlotResult result;
    auto& work = samples.rows[SampleBuffer::kWorkRow];
    for (int q = 0; q < 16; ++q) {
        const int chart = q / 4;
        CurvePlot& curve = result[chart].curves[q % 4];
        const int32_t row = z.varitemindex[q];
        // A slot whose row index lies outside 0..3 keeps its inactive, empty curve.
        if (row < 0 || row > 3)
            continue;
        const auto& source = samples.rows[row];
        // A hexadecimal chart, or a description index that names no
        // conversion, shows the raw samples.
        for (int i = 0; i < SampleBuffer::kPlotted; ++i)
            work[i] = z.hexenable[chart]
                          ? source[i]
                          : convert(z.vartypitemindex[q], source[i], z.gnormierung[q])
                                .value_or(source[i]);
        curve.x.resize(SampleBuffer::kPlotted);
        curve.y.resize(SampleBuffer::kPlotted);
        for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
            curve.x[i] = static_cast<double>(settings.timeBase) * i;
            curve.y[i] = work[i];
        }
        curve.active = true;
    }

    for (int k = 0; k < 4; ++k) {
        ChartPlot& chart = result[k];
        chart.shown = z.koordenable[k];
        if (!chart.shown)
            continue;
        chart.axisTitle =
            z.hexenable[k] ? std::optional<QString>(hexAxisTitle()) : axisTitle(settings.vartyp[k]);
    }
    return result;
}

} // namespace PlotConversion
