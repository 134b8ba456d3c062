#pragma once

#include "cli/filename.h"
#include "cli/tool.h"
#include "graphs/graphfile.h"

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
};
QJsonObject measure(const MeasureRequest& request);

} // namespace Cli
