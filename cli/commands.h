#pragma once

#include "cli/filename.h"
#include "cli/tool.h"
#include "graphs/graphfile.h"
#include "graphs/graphrecording.h"
#include "graphs/measure.h"
#include "graphs/recordingview.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace Cli {

// One command of the tool: its options, its help and what it does.
struct Command {
    QString name;
    QString summary;
    QString example;
    void (*options)(QCommandLineParser& parser);
    int (*run)(const QCommandLineParser& parser, const Globals& globals);
};

Command infoCommand();
Command readCommand();
Command writeCommand();
Command watchCommand();
Command logCommand();
Command recordCommand();
Command onCommand();
Command offCommand();
Command measureCommand();
Command serveCommand();
Command stepCommand();

// --as, --norm and --raw of read, write, watch and log.
void addRepresentationOptions(QCommandLineParser& parser);
// Each variable's type by the options and the project's units.
std::vector<ValueType> typesFor(const Globals& globals, const std::vector<Variable>& variables,
                                const TypeChoice& choice);

// What info reports.
QJsonObject info(Session& session);

// A recording run and the file it writes (.gda, or .csv for the export).
struct RecordRequest {
    QStringList channels; // one to three
    QString trigger;
    int timeBase = 1;
    int32_t level = 0;
    bool manual = false;
    bool falling = false;
    double timeout = 10.0; // seconds
    FileName out;
    bool progress = false; // a progress line on stderr
};
// Returns the file's description as --json prints it.
QJsonObject record(Session& session, const RecordRequest& request);
// The parts of a run, for a stimulus between arming and waiting: arming
// resolves the channels, reads the plug code and sends the trigger settings
// and the channel addresses; collecting waits up to request.timeout seconds
// from its call (failing with timeoutMessage) and reads the samples out.
struct ArmedRecording {
    GraphFile::GraphData data; // settings and plug code; the samples once collected
    GraphRecording run;
    // Through a monitor's socket: the folder of the file it writes the samples to.
    std::shared_ptr<QTemporaryDir> through;
};
ArmedRecording armRecording(Session& session, const RecordRequest& request);
void collectRecording(Session& session, ArmedRecording& armed, const RecordRequest& request,
                      const QString& timeoutMessage);
// One to three channel names separated by commas, as option takes them.
QStringList recordChannels(const QString& channels, const QString& option);
RecordRequest recordRequest(const QString& channels, const QString& trigger, int timeBase,
                            const QString& level, const QString& mode, const QString& edge,
                            double timeout, const FileName& out);

// Writes a recording as "Save as grafics data" does, or for a name ending
// in .csv the CSV export of its first `channels` channels.
// CSV headers carry the units: "n_ist [rpm]".
void saveRecording(const GraphFile::GraphData& data, const FileName& out, int channels,
                   const Units::Table& units = {});
// A graph data file as JSON: its settings, times, raw samples and the
// values as the recording window converts them; times in seconds where the
// file has the sample period, and the channels' units from units.
QJsonObject recordingJson(const QString& file, const Units::Table& units = {});
// Reads a graph data file and saves it as saveRecording() does, all channels.
void exportRecording(const QString& file, const QString& out, const Units::Table& units = {});

// The figures of one channel of a graph data file.
struct MeasureRequest {
    FileName file;
    int channel = 1;
    QString letter; // empty: chart c's letter of the file
    std::optional<double> norm;
    std::optional<double> from;
    std::optional<double> to;
    // Microseconds per unit of the time axis: times in seconds, frequencies
    // in Hz. Without it, the time axis's units and cycles per sample.
    std::optional<double> samplePeriodUs;
};
QJsonObject measure(const MeasureRequest& request);
// The figures of a channel of a recording in memory; request.file is not read.
struct Measured {
    QString name;
    int channel = 1;
    double from = 0;
    double to = 0;
    Measure::Figures figures;
    // The file's sample period: the times again in seconds.
    std::optional<int32_t> samplePeriodUs;
};
Measured measureData(const GraphFile::GraphData& data, const MeasureRequest& request);
// As measure --json prints it: the figures, null where empty, and "step".
QJsonObject toJson(const Measured& m);

// The step test: a new value written while the recorder waits for it.
struct StepRequest {
    QString var;
    QString value; // in the notation of write, '.' decimals
    ValueType rep;
    QStringList channels;
    QString trigger;              // empty: var
    std::optional<int32_t> level; // default: midway between the old and new word
    std::optional<bool> falling;  // default: the direction of the step
    int timeBase = 1;
    double timeout = 5.0; // seconds from the write
    bool back = false;
    std::optional<FileName> out;
    bool progress = false;
};
// Checks the options as given (empty level or edge: the defaults).
StepRequest stepRequest(const QString& var, const QString& value, const ValueType& rep,
                        const QString& channels, const QString& trigger, const QString& level,
                        const QString& edge, int timeBase, double timeout, bool back,
                        const std::optional<FileName>& out);
struct StepResult {
    Reading before; // the value before the write
    GraphFile::GraphData data;
    std::vector<Measured> figures; // one per channel recorded
};
StepResult step(Session& session, const StepRequest& request);
// As step --json prints it: one object per channel.
QJsonArray toJson(const StepResult& result);

// The request's file with its channels converted, and the samples a..b
// between its times; channel c of the request gets its --as and --norm.
struct MeasuredSpan {
    std::vector<RecordingView::Curve> curves;
    int a = 0;
    int b = 0;
    std::optional<int32_t> samplePeriodUs; // the file's
};
MeasuredSpan measuredSpan(const GraphFile::GraphData& data, const MeasureRequest& request);
// The same of the request's file, read first.
MeasuredSpan measuredSpan(const MeasureRequest& request);

// The amplitude spectrum of every channel between the times: its peak, and
// the spectrum as CSV in out when given (checked before anything is read).
QJsonObject spectrum(const MeasureRequest& request, const std::optional<FileName>& out = {});
// The models fitted to the request's channel between the times.
QJsonObject fit(const MeasureRequest& request);
// --spectrum, --fit, --out and --sample-period-us of measure, and what they do.
void addAnalysisOptions(QCommandLineParser& parser);
int runAnalysis(const QCommandLineParser& parser, const Globals& globals,
                const MeasureRequest& request);

} // namespace Cli
