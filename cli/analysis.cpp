/*
 * Implements measure's --spectrum and --fit analyses over the samples a..b of a graph data file.
 * Both get their span from measuredSpan and turn the time axis into seconds when a sample period
 * is known, taking it from the option first and from the file otherwise. spectrum computes each
 * channel's amplitude spectrum and can write all of them as CSV. fit fits first- and second-order
 * dead-time models to the chosen channel. runAnalysis requires exactly one of the two and prints
 * the resulting JSON object, or a tab-separated reading of it.
 */
#include "cli/commands.h"
#include "common/csv.h"
#include "common/textfile.h"
#include "common/zorlerror.h"
#include "graphs/measure.h"
#include "graphs/fourier.h"
#include "graphs/stepfit.h"

#include <QJsonArray>
#include <QJsonValue>

namespace Cli {

namespace {

// Missing, NaN and infinite values become JSON null, since a JSON number cannot hold them.
QJsonValue number(std::optional<double> v) {
    return v && std::isfinite(*v) ? QJsonValue(*v) : QJsonValue();
}

// A non-owning view over the vector's data, valid only while the vector lives unchanged.
std::span<const double> view(const QVector<double>& v) {
    return {v.constData(), static_cast<size_t>(v.size())};
}

// Seconds per unit of the time axis: --sample-period-us, else the file's;
// 0 when unknown.
double secondsPerUnit(const MeasureRequest& request, const MeasuredSpan& span) {
    // Example: 250 microseconds gives 0.00025 seconds per unit.
    if (request.samplePeriodUs)
        return *request.samplePeriodUs * 1e-6;
    return span.samplePeriodUs ? *span.samplePeriodUs * 1e-6 : 0;
}

QString modelName(StepFit::Model m) {
    return m == StepFit::Model::Fopdt ? QStringLiteral("FOPDT") : QStringLiteral("SOPDT");
}

// Strings pass as they are, null becomes empty text, and numbers are formatted with '.' as the
// decimal point.
QString text(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    return v.isNull() ? QString() : Measure::format(v.toDouble(), u'.');
}

} // namespace

QJsonObject spectrum(const MeasureRequest& request, const std::optional<FileName>& out) {
    // The negated comparison also refuses NaN, which fails every comparison.
    if (request.samplePeriodUs && !(*request.samplePeriodUs > 0))
        usage(QStringLiteral("--sample-period-us takes a time above 0"));
    // Checked before measuredSpan reads anything, so a bad output name fails at once.
    if (out)
        checkWritable(*out);
    const MeasuredSpan span = measuredSpan(request);
    const double period = secondsPerUnit(request, span);
    std::vector<Spectrum::Result> spectra;
    QJsonArray channels;
    for (size_t c = 0; c < span.curves.size(); ++c) {
        const RecordingView::Curve& curve = span.curves[c];
        const auto x = view(curve.x), y = view(curve.y);
        // The samples are a time base apart.
        const double spacing = span.b > span.a ? (x[span.b] - x[span.a]) / (span.b - span.a) : 0;
        // The mean spacing in axis units times seconds per unit gives seconds per sample. Example:
        // axis 0..99 over samples 0..99 gives spacing 1, which is 0.00025 s at 250 microseconds.
        // It is 0 when the period is unknown or the span is a single sample.
        spectra.push_back(Spectrum::compute(y.subspan(span.a, span.b - span.a + 1),
                                            period > 0 ? spacing * period : 0));
        const auto& peak = spectra.back().peak;
        channels.append(QJsonObject{
            {"channel", static_cast<int>(c + 1)},
            {"name", curve.name},
            {"peak_frequency", number(peak ? std::optional(peak->frequency) : std::nullopt)},
            {"peak_amplitude", number(peak ? std::optional(peak->amplitude) : std::nullopt)}});
    }
    // The reported ends come from the first curve's time axis.
    const QVector<double>& x = span.curves.front().x;
    QJsonObject o{{"from", x[span.a]},
                  {"to", x[span.b]},
                  {"samples", span.b - span.a + 1},
                  {"hertz", period > 0},
                  {"channels", channels}};
    if (!out)
        return o;
    QStringList header{period > 0 ? QStringLiteral("frequency (Hz)")
                                  : QStringLiteral("frequency (cycles per sample)")};
    for (const RecordingView::Curve& curve : span.curves)
        header << curve.name;
    QStringList lines{Csv::line(header)};
    // The frequency column is the first channel's; a channel with fewer amplitude values gets
    // empty cells past its end.
    for (size_t k = 0; k < spectra.front().frequency.size(); ++k) {
        QStringList row{Csv::number(spectra.front().frequency[k])};
        for (const Spectrum::Result& s : spectra)
            row << Csv::number(k < s.amplitude.size() ? std::optional(s.amplitude[k])
                                                      : std::nullopt);
        lines << row.join(u',');
    }
    try {
        // A ZorlError from the write goes to lineFailed with the shown name instead of
        // propagating.
        writeWhole(*out,
                   [&](const QString& path) { TextFile::writeBytes(path, Csv::bytes(lines)); });
    } catch (const ZorlError& e) {
        lineFailed(e.text());
    }
    // Reports the name as shown, not its bytes.
    o["out"] = out->shown;
    return o;
}

QJsonObject fit(const MeasureRequest& request) {
    if (request.samplePeriodUs && !(*request.samplePeriodUs > 0))
        usage(QStringLiteral("--sample-period-us takes a time above 0"));
    const MeasuredSpan span = measuredSpan(request);
    // request.channel counts from 1.
    const RecordingView::Curve& curve = span.curves[static_cast<size_t>(request.channel - 1)];
    const double period = secondsPerUnit(request, span);
    std::vector<double> times(curve.x.begin(), curve.x.end());
    // Scaling the times here means both the fit and the measured figures below use seconds
    // whenever a period is known.
    if (period > 0)
        for (double& t : times)
            t *= period;
    QJsonObject o{{"name", curve.name},
                  {"channel", request.channel},
                  {"from", curve.x[span.a]},
                  {"to", curve.x[span.b]},
                  {"seconds", period > 0}};
    const auto r = StepFit::fit(times, view(curve.y), span.a, span.b);
    const QJsonValue none;
    // Without a fit, every model key is still present as null, which runAnalysis relies on via
    // "model".
    if (!r) {
        for (const char* key : {"model", "K", "T", "L", "wn", "zeta", "nrmse_pct", "y0",
                                "predicted_overshoot_pct", "predicted_settling_time"})
            o[key] = none;
        return o;
    }
    // better() chooses which fit fills the top-level keys. T exists only for FOPDT and wn and zeta
    // only for SOPDT, so the others are null.
    const StepFit::Fit& best = r->better();
    const bool first = best.model == StepFit::Model::Fopdt;
    o["model"] = modelName(best.model);
    o["K"] = best.K;
    o["T"] = first ? QJsonValue(best.T) : none;
    o["L"] = best.L;
    o["wn"] = first ? none : QJsonValue(best.wn);
    o["zeta"] = first ? none : QJsonValue(best.zeta);
    o["nrmse_pct"] = best.nrmsePct;
    o["y0"] = best.y0;
    // The second order's prediction beside the measured figures.
    const Measure::Figures measured = Measure::compute(times, view(curve.y), span.a, span.b);
    o["predicted_overshoot_pct"] = r->sopdt.overshootPct();
    o["predicted_settling_time"] = number(r->sopdt.settlingTime());
    // These measured figures sit beside the SOPDT predictions, in the same time unit.
    o["overshoot_pct"] = number(measured[Measure::OvershootPercent]);
    o["settling_time"] = number(measured[Measure::SettlingTime]);
    // Both fits are reported in full, whichever one was chosen.
    o["fopdt"] = QJsonObject{
        {"K", r->fopdt.K}, {"T", r->fopdt.T}, {"L", r->fopdt.L}, {"nrmse_pct", r->fopdt.nrmsePct}};
    o["sopdt"] = QJsonObject{{"K", r->sopdt.K},
                             {"wn", r->sopdt.wn},
                             {"zeta", r->sopdt.zeta},
                             {"L", r->sopdt.L},
                             {"nrmse_pct", r->sopdt.nrmsePct}};
    return o;
}

void addAnalysisOptions(QCommandLineParser& p) {
    p.addOption({"spectrum", "The amplitude spectrum's peak for each channel instead."});
    p.addOption({"out", "With --spectrum: the spectrum as CSV in this file.", "FILE.csv"});
    p.addOption({"fit", "First- and second-order models with dead time fitted to the step."});
    p.addOption({"sample-period-us",
                 "Microseconds per unit of the time axis: times in seconds, frequencies in Hz.",
                 "US"});
}

int runAnalysis(const QCommandLineParser& parser, const Globals& globals,
                const MeasureRequest& request) {
    const bool spectral = parser.isSet("spectrum");
    // Refuses both flags together as well as neither.
    if (spectral == parser.isSet("fit"))
        usage(QStringLiteral("measure takes either --spectrum or --fit"));
    if (parser.isSet("out") && !spectral)
        usage(QStringLiteral("--out goes with --spectrum"));
    std::optional<FileName> out;
    if (parser.isSet("out"))
        out = optionFileName(parser, "out");
    const QJsonObject o = spectral ? spectrum(request, out) : fit(request);
    // --json prints the object unchanged; otherwise the output is tab-separated lines.
    if (globals.json) {
        printJson(o);
        return Success;
    }
    if (spectral) {
        // The Hz suffix is added only when frequencies are in Hz, and then only after a non-null
        // peak.
        const QString unit = o["hertz"].toBool() ? QStringLiteral(" Hz") : QString();
        for (const QJsonValue& c : o["channels"].toArray()) {
            const QJsonObject ch = c.toObject();
            printLine(ch["name"].toString() + '\t' + text(ch["peak_frequency"]) +
                      (ch["peak_frequency"].isNull() ? QString() : unit) + '\t' +
                      text(ch["peak_amplitude"]));
        }
        return Success;
    }
    if (o["model"].isNull()) {
        printLine(QStringLiteral("no step between the times"));
        return Success;
    }
    // Null keys are skipped, so an FOPDT result prints T while an SOPDT result prints wn and zeta.
    for (const char* key :
         {"model", "K", "T", "L", "wn", "zeta", "nrmse_pct", "predicted_overshoot_pct",
          "overshoot_pct", "predicted_settling_time", "settling_time"})
        if (!o[key].isNull())
            printLine(QLatin1String(key) + '\t' + text(o[key]));
    return Success;
}

} // namespace Cli
