/*
 * Turns one channel of a graph data file into the figures of the measurements table, for the
 * measure command and for other callers through measure and measureData. measuredSpan chooses the
 * conversions (the file's own, or those overridden by --as and --norm), builds the curves and
 * snaps the requested times to sample indices. measureData computes the figures over that index
 * range. toJson gives them keys and, where the file knows its sample period, adds the times in
 * seconds. run hands the request to runAnalysis instead when --spectrum, --fit or --out is set.
 */
#include "graphs/measure.h"
#include "cli/commands.h"
#include "common/zorlerror.h"
#include "graphs/graphfile.h"

#include <QJsonValue>
#include <cstdio>

namespace Cli {

namespace {

// JSON keys of the figures, in Measure::Figure order.
const char* const figureKeys[Measure::FigureCount] = {
    "dt",  "inv_dt", "dy", "min",       "max",           "mean",      "rms",
    "p2p", "y0",     "yf", "rise_time", "overshoot_pct", "peak_time", "settling_time"};

// The times among them again in seconds, where the sample period is known.
const std::pair<Measure::Figure, const char*> secondKeys[] = {
    {Measure::DeltaT, "dt_s"},
    {Measure::RiseTime, "rise_time_s"},
    {Measure::PeakTime, "peak_time_s"},
    {Measure::SettlingTime, "settling_time_s"}};

} // namespace

MeasuredSpan measuredSpan(const GraphFile::GraphData& data, const MeasureRequest& request) {
    // channel counts from 1; c below is the zero-based index into vartyp, gnormierung and curves.
    if (request.channel < 1 || request.channel > 3)
        usage(QStringLiteral("--channel takes 1, 2 or 3"));
    const auto c = static_cast<size_t>(request.channel - 1);
    // A copy, so the overrides change only how this measurement converts the samples, not
    // data.settings.
    GraphSettings conversions = data.settings;
    if (!request.letter.isEmpty()) {
        int32_t index = -1;
        // Looks for the index among the four description types whose letter equals request.letter.
        // A letter matching none of them keeps index at -1 and ends in a usage error.
        for (int32_t i = 0; i < 4; ++i)
            if (GraphFile::descriptionLetter(i) == request.letter)
                index = i;
        if (index < 0)
            usage("--as takes D, U, F or N for a recording, not '" + request.letter + "'");
        // vartyp holds the type's index, so the stored value is the i whose letter matched.
        conversions.vartyp[c] = index;
    }
    if (request.norm)
        conversions.zuord.gnormierung[c] = *request.norm;
    MeasuredSpan span;
    span.curves = RecordingView::curves(data, conversions);
    span.samplePeriodUs = data.samplePeriodUs;
    const QVector<double>& t = span.curves[c].x;
    const std::span<const double> x(t.constData(), static_cast<size_t>(t.size()));
    // A missing from or to means the first or last sample. A reversed pair such as --from 300 --to
    // 100 is swapped below, so a is never above b on return.
    span.a = request.from ? Measure::snap(x, *request.from) : 0;
    span.b = request.to ? Measure::snap(x, *request.to) : static_cast<int>(x.size()) - 1;
    if (span.a > span.b)
        std::swap(span.a, span.b);
    return span;
}

MeasuredSpan measuredSpan(const MeasureRequest& request) {
    GraphFile::GraphData data;
    try {
        data = GraphFile::loadData(request.file.local, request.file.shown);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    return measuredSpan(data, request);
}

Measured measureData(const GraphFile::GraphData& data, const MeasureRequest& request) {
    const MeasuredSpan span = measuredSpan(data, request);
    // Recomputes the span from the same data and request, so the curve and the indices a and b
    // belong together.
    const RecordingView::Curve& curve = span.curves[static_cast<size_t>(request.channel - 1)];
    const std::span<const double> x(curve.x.constData(), static_cast<size_t>(curve.x.size()));
    const std::span<const double> y(curve.y.constData(), static_cast<size_t>(curve.y.size()));
    Measured m;
    m.name = curve.name;
    m.channel = request.channel;
    // from and to report the snapped times, x at a and at b, not the times that were requested.
    m.from = x[static_cast<size_t>(span.a)];
    m.to = x[static_cast<size_t>(span.b)];
    m.figures = Measure::compute(x, y, span.a, span.b);
    m.samplePeriodUs = data.samplePeriodUs;
    return m;
}

QJsonObject toJson(const Measured& m) {
    QJsonObject o;
    o["name"] = m.name;
    o["channel"] = m.channel;
    o["from"] = m.from;
    o["to"] = m.to;
    // A figure with no value becomes JSON null, so every key in figureKeys is present in the
    // object.
    for (int f = 0; f < Measure::FigureCount; ++f)
        o[figureKeys[f]] = m.figures[static_cast<size_t>(f)]
                               ? QJsonValue(*m.figures[static_cast<size_t>(f)])
                               : QJsonValue();
    // step is the negation of the figures' noStep flag.
    o["step"] = !m.figures.noStep;
    // Times are in sample periods at time base 1; the file may know one's length.
    if (m.samplePeriodUs) {
        // A period of 250 µs gives 0.00025 s per unit, so a rise time of 12 sample periods becomes
        // rise_time_s 0.003.
        const double seconds = *m.samplePeriodUs * 1e-6;
        for (const auto& [figure, key] : secondKeys)
            o[key] = m.figures[figure] ? QJsonValue(*m.figures[figure] * seconds) : QJsonValue();
    }
    return o;
}

QJsonObject measure(const MeasureRequest& request) {
    GraphFile::GraphData data;
    try {
        data = GraphFile::loadData(request.file.local, request.file.shown);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    return toJson(measureData(data, request));
}

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        usage("measure needs one graph data file");
    MeasureRequest request;
    request.file = argumentFileName(args[0]);
    // intOption already limits the channel to 1 to 3 here; measuredSpan checks it again for
    // requests that do not come through this parser.
    request.channel = intOption(parser, "channel", 1, 1, 3);
    request.letter = parser.value("as");
    if (parser.isSet("norm"))
        request.norm = numberOption(parser, "norm", 0);
    if (parser.isSet("from"))
        request.from = numberOption(parser, "from", 0);
    if (parser.isSet("to"))
        request.to = numberOption(parser, "to", 0);
    if (parser.isSet("sample-period-us"))
        request.samplePeriodUs = numberOption(parser, "sample-period-us", 0);
    // Any analysis option passes the whole request, including --sample-period-us, to runAnalysis.
    // The plain figures below use only the file's sample period, never request.samplePeriodUs.
    if (parser.isSet("spectrum") || parser.isSet("fit") || parser.isSet("out"))
        return runAnalysis(parser, globals, request);
    // The file is loaded here rather than through measure(), so one Measured feeds both the JSON
    // and the text output.
    GraphFile::GraphData data;
    try {
        data = GraphFile::loadData(request.file.local, request.file.shown);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    const Measured m = measureData(data, request);
    if (globals.json) {
        printJson(toJson(m));
        return Success;
    }
    const QStringList& names = Measure::figureNames();
    for (int f = 0; f < Measure::FigureCount; ++f)
        printLine(names[f] + '\t' + Measure::cellText(m.figures, f, u'.'));
    if (m.samplePeriodUs) {
        const double seconds = *m.samplePeriodUs * 1e-6;
        for (const auto& [figure, key] : secondKeys)
            printLine(names[figure] + " [s]\t" +
                      (m.figures[figure] ? Measure::format(*m.figures[figure] * seconds, u'.')
                                         : Measure::cellText(m.figures, figure, u'.')));
    }
    return Success;
}

} // namespace

Command measureCommand() {
    return {
        "measure",
        "Prints the figures of the measurements table for one channel of a graph data "
        "file, between two times (default: the whole recording). Channel c is converted "
        "by chart c's description type and channel c's scaling value unless --as or "
        "--norm says otherwise. A file with its sample period also gets the times in "
        "seconds (dt_s, rise_time_s, peak_time_s, settling_time_s). --spectrum gives each "
        "channel's spectrum peak instead, --fit the models fitted to the channel's step.",
        "zorl --json measure step.gda --channel 2 --from 100 --to 300",
        [](QCommandLineParser& p) {
            p.addOption({"channel", "Channel 1, 2 or 3 (default 1).", "C"});
            p.addOption({"as", "Description type D, U, F or N.", "LETTER"});
            p.addOption({"norm", "Scaling value for N.", "X"});
            p.addOption({"from", "Start time in the time axis's units, snapped to a sample.", "T"});
            p.addOption({"to", "End time, snapped likewise.", "T"});
            addAnalysisOptions(p);
            p.addPositionalArgument("FILE", "The graph data file (.gda).", "FILE.gda");
        },
        run};
}

} // namespace Cli
