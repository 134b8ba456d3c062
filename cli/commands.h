#pragma once

#include "cli/filename.h"
#include "cli/tool.h"
#include "graphs/graphfile.h"
#include "graphs/recordingview.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>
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

// --as and --norm of read, write, watch and log.
void addRepresentationOptions(QCommandLineParser& parser);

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
RecordRequest recordRequest(const QString& channels, const QString& trigger, int timeBase,
                            const QString& level, const QString& mode, const QString& edge,
                            double timeout, const FileName& out);

// Writes a recording as "Save as grafics data" does, or for a name ending
// in .csv the CSV export of its first `channels` channels.
void saveRecording(const GraphFile::GraphData& data, const FileName& out, int channels);
// A graph data file as JSON: its settings, times, raw samples and the
// values as the recording window converts them.
QJsonObject recordingJson(const QString& file);
// Reads a graph data file and saves it as saveRecording() does, all channels.
void exportRecording(const QString& file, const QString& out);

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

// The request's file with its channels converted, and the samples a..b
// between its times; channel c of the request gets its --as and --norm.
struct MeasuredSpan {
    std::vector<RecordingView::Curve> curves;
    int a = 0;
    int b = 0;
};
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
