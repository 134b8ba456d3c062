/*
 * Records up to three channels after a trigger and saves them to a graph data file or a CSV file,
 * either directly over the line or through an attached monitor that serves the port. recordRequest
 * checks the option texts and builds a RecordRequest. armRecording resolves the channels and the
 * trigger into GraphSettings, applies the project's units and starts the run. collectRecording
 * then polls the armed run every 10 ms until it plots, gives up, is stopped or times out, and
 * saveRecording writes the file. record chains these steps, or hands the whole request to the
 * monitor. recordingJson and exportRecording read a saved file back as JSON or write it out again.
 */
#include "cli/attach.h"
#include "cli/commands.h"
#include "common/inttext.h"
#include "common/textfile.h"
#include "common/zorlerror.h"
#include "graphs/graphexport.h"
#include "graphs/graphfile.h"
#include "graphs/graphrecording.h"
#include "graphs/graphunits.h"
#include "graphs/recordingview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <cstdio>
#include <unistd.h>

namespace Cli {

QStringList recordChannels(const QString& channels, const QString& option) {
    const QStringList list = channels.split(u',');
    // Splitting an empty string gives one empty item, so the isEmpty test is what refuses it;
    // "a,b,c,d" gives four items and is refused. The items are trimmed later, not here.
    if (channels.isEmpty() || list.size() > 3)
        usage(option + " takes one to three variables separated by commas");
    return list;
}

RecordRequest recordRequest(const QString& channels, const QString& trigger, int timeBase,
                            const QString& level, const QString& mode, const QString& edge,
                            double timeout, const FileName& out) {
    RecordRequest r;
    r.channels = recordChannels(channels, QStringLiteral("--channels"));
    if (trigger.isEmpty())
        usage("record needs --trigger VAR");
    r.trigger = trigger;
    if (timeBase < 1 || timeBase > 65535)
        usage(QStringLiteral("--timebase takes a whole number from 1 to 65535"));
    r.timeBase = timeBase;
    // An empty optional means the text is not a whole number. Without --level, the text is the
    // option's default "0".
    const auto parsedLevel = parseIntText(level);
    if (!parsedLevel)
        usage("--level takes a whole number, not '" + level + "'");
    if (mode != "auto" && mode != "manual")
        usage("--mode takes auto or manual, not '" + mode + "'");
    r.level = *parsedLevel;
    r.manual = mode == "manual";
    if (edge != "rising" && edge != "falling")
        usage("--edge takes rising or falling, not '" + edge + "'");
    r.falling = edge == "falling";
    // Written as !(timeout > 0) so that NaN is refused along with zero and negative values.
    if (!(timeout > 0))
        usage(QStringLiteral("--timeout takes a positive number of seconds"));
    r.timeout = timeout;
    if (out.local.isEmpty())
        usage("record needs --out FILE.gda or FILE.csv");
    // Known before the recording runs, not after it.
    checkWritable(out);
    r.out = out;
    return r;
}

namespace {

QJsonArray channelList(const RecordRequest& request) {
    QJsonArray channels;
    // Trimmed, so "a, n_ist" sends "n_ist" rather than " n_ist".
    for (const QString& c : request.channels)
        channels.append(c.trimmed());
    return channels;
}

// The fields of a recording as the requests of a monitor's socket take them.
QJsonObject recordFields(const RecordRequest& request, const QString& op, const QString& out) {
    return {{"op", op},
            {"channels", channelList(request)},
            {"trigger", request.trigger},
            {"timebase", request.timeBase},
            {"level", request.level},
            {"mode", request.manual ? "manual" : "auto"},
            {"edge", request.falling ? "falling" : "rising"},
            {"timeout", request.timeout},
            {"out", out}};
}

// The monitor that serves the port records for us, in transactions of its
// own between its ticks.
QJsonObject recordThrough(Attachment& monitor, const RecordRequest& request) {
    QJsonObject reply = monitor.request(
        recordFields(request, "record", QDir::current().absoluteFilePath(request.out.shown)));
    reply["out"] = request.out.shown;
    return reply;
}

// A slot's scaling value and, for a channel, its chart's type from the
// project's units, so that the file converts into them.
void applyUnits(const Units::Table& units, const QString& name, size_t slot,
                GraphSettings& settings) {
    // A variable with no units entry keeps the conversions already in settings.
    const auto entry = units.find(name);
    if (!entry)
        return;
    settings.zuord.gnormierung[slot] = Units::graphScaling(*entry);
    // Only the three channels have a chart type; the trigger in slot 3 takes the scaling value
    // alone.
    if (const auto index = Units::graphIndex(*entry); index && slot < 3)
        settings.vartyp[slot] = *index;
}

} // namespace

ArmedRecording armRecording(Session& session, const RecordRequest& request) {
    const Globals& globals = session.globals();
    // Each resolved name, and then the sample-period key, is checked against the units table's
    // damage records. A damaged one ends the run through usage, with the project prefixed to the
    // damage text.
    const auto refuseDamaged = [&](const QString& name) {
        if (const auto damage = globals.units.damageOf(name))
            usage(globals.project + damage->text());
    };
    ArmedRecording armed;
    GraphSettings& settings = armed.data.settings;
    // Taken from the units table, so the saved file carries the project's sample period.
    armed.data.samplePeriodUs = globals.units.samplePeriodUs();
    for (int c = 0; c < request.channels.size(); ++c) {
        // Slots 0 to 2 follow the order of --channels. Slot 3 holds the trigger even when fewer
        // than three channels are given.
        const Variable v = session.resolveChannel(request.channels[c].trimmed());
        settings.zuord.varname[static_cast<size_t>(c)] = v.name;
        settings.channelAddress[static_cast<size_t>(c)] = v.address;
        refuseDamaged(v.name);
        applyUnits(globals.units, v.name, static_cast<size_t>(c), settings);
    }
    const Variable trigger = session.resolveChannel(request.trigger.trimmed());
    settings.zuord.varname[3] = trigger.name;
    settings.channelAddress[3] = trigger.address;
    refuseDamaged(trigger.name);
    applyUnits(globals.units, trigger.name, 3, settings);
    refuseDamaged(QLatin1String(Units::kSamplePeriodKey));
    settings.timeBase = request.timeBase;
    settings.triggerLevel = request.level;
    settings.triggerFlags =
        static_cast<uint16_t>((request.manual ? GraphSettings::kManualMode : 0) |
                              (request.falling ? GraphSettings::kFallingEdge : 0));
    armed.data.plugCode = session.plugCode();
    if (Attachment* monitor = session.attachment()) {
        // The monitor arms and collects; its file brings the samples back.
        armed.through = std::make_shared<QTemporaryDir>();
        if (!armed.through->isValid())
            lineFailed(QStringLiteral("no temporary folder for the recording"));
        monitor->request(recordFields(request, "arm", armed.through->filePath("armed.gda")));
        return armed;
    }
    // Each step is a transaction of its own, so that a monitor serving the
    // port goes on polling between them.
    session.transact([&](int32_t handle) {
        // The lambda's 0 is only the transaction's return value; the started run is kept in
        // armed.run for collectRecording.
        armed.run.start(handle, settings);
        return 0;
    });
    return armed;
}

void collectRecording(Session& session, ArmedRecording& armed, const RecordRequest& request,
                      const QString& timeoutMessage) {
    if (Attachment* monitor = session.attachment()) {
        const QString file = armed.through->filePath("armed.gda");
        // The monitor waits until its recording is done or the timeout passes. The file it wrote
        // to armed.gda then replaces armed.data, so the settings and samples both come from the
        // monitor.
        monitor->request({{"op", "wait"}, {"timeout", request.timeout}});
        try {
            armed.data = GraphFile::loadData(file);
        } catch (const ZorlError& e) {
            lineFailed(e.text());
        }
        return;
    }
    // As the graphic window's 10 ms timer drives the run.
    QElapsedTimer clock;
    clock.start();
    GraphRecording::Tick tick = GraphRecording::Tick::Waiting;
    // Each pass ticks first, then checks for a stop, then checks the timeout. A run that plots on
    // its last tick is therefore kept even if the timeout has just passed.
    while (true) {
        session.transact([&](int32_t handle) {
            tick = armed.run.tick(handle, armed.data.samples);
            return 0;
        });
        if (tick == GraphRecording::Tick::Plot || tick == GraphRecording::Tick::GaveUp)
            break;
        if (session.stopped())
            lineFailed(QStringLiteral("the recording was interrupted"));
        // timeout is in seconds and elapsed in milliseconds: a timeout of 10 fails once more than
        // 10000 ms have passed.
        if (clock.elapsed() > request.timeout * 1000.0) {
            if (request.progress)
                std::fputc('\n', stderr);
            lineFailed(timeoutMessage);
        }
        // The progress line is shown only while the run is still waiting for the ready byte; "\r"
        // rewrites it in place.
        if (request.progress && tick == GraphRecording::Tick::Waiting)
            std::fprintf(stderr, "\rwaiting for the ready byte: %s s",
                         qPrintable(QString::number(clock.elapsed() / 1000.0, 'f', 1)));
        sleepUnlessStopped(10);
    }
    if (request.progress)
        std::fputc('\n', stderr);
    // GaveUp leaves the loop like Plot, but it is reported as a failure here, after the progress
    // line has been ended.
    if (tick == GraphRecording::Tick::GaveUp)
        session.failed(QStringLiteral("reading the recording out"));
}

QJsonObject record(Session& session, const RecordRequest& request) {
    // With a monitor attached, the monitor records and writes the file itself; nothing is armed or
    // saved in this process.
    if (Attachment* monitor = session.attachment())
        return recordThrough(*monitor, request);
    ArmedRecording armed = armRecording(session, request);
    collectRecording(session, armed, request,
                     session.globals().port + ": no ready byte within " +
                         QString::number(request.timeout) + " s");
    // The CSV export has only the channels asked for; a .gda has all three.
    saveRecording(armed.data, request.out, static_cast<int>(request.channels.size()),
                  session.globals().units);
    return {{"out", request.out.shown},
            {"channels", channelList(request)},
            {"trigger", armed.data.settings.zuord.varname[3]},
            {"samples", SampleBuffer::kPlotted}};
}

void saveRecording(const GraphFile::GraphData& data, const FileName& out, int channels,
                   const Units::Table& units) {
    try {
        writeWhole(out, [&](const QString& path) {
            // The .csv case is decided by the shown name, ignoring case; any other ending writes
            // the .gda text form.
            if (out.shown.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
                std::vector<GraphExport::Curve> columns;
                const auto curves = RecordingView::curves(data);
                // Each header gets the channel's unit in brackets where the units give one, as in
                // "n_ist [rpm]", and all columns share the first curve's time axis.
                for (int c = 0; c < channels; ++c) {
                    const QString unit = GraphUnits::channelUnit(units, data.settings, c);
                    columns.push_back(
                        {unit.isEmpty() ? curves[c].name : curves[c].name + " [" + unit + "]",
                         curves[c].chart, curves[c].y});
                }
                GraphExport::writeCsv(path, curves.front().x, columns);
            } else {
                TextFile::writeLines(path, GraphFile::dataLines(out.inFile(), data.plugCode,
                                                                data.settings, data.samples,
                                                                data.samplePeriodUs));
            }
        });
    } catch (const ZorlError& e) {
        // Write failures surface as usage errors with the error's text.
        usage(e.text());
    }
}

QJsonObject recordingJson(const QString& file, const Units::Table& units) {
    GraphFile::GraphData data;
    try {
        data = GraphFile::loadData(file);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    const GraphSettings& s = data.settings;
    QJsonArray names, addresses, letters, factors, raw, values;
    // Four slots, with the trigger in slot 3; raw and values below cover only the three channels.
    for (int n = 0; n < 4; ++n) {
        names.append(s.zuord.varname[n]);
        addresses.append(hexText(s.channelAddress[n], 4));
        letters.append(GraphFile::descriptionLetter(s.vartyp[n]));
        factors.append(s.zuord.gnormierung[n]);
    }
    const auto curves = RecordingView::curves(data);
    QJsonArray times, seconds;
    for (const double t : curves.front().x) {
        times.append(t);
        // Filled only when the file has a sample period. A time t in sample periods times the
        // period in µs times 1e-6 gives seconds, so t = 40 at 250 µs gives 0.01 s.
        if (data.samplePeriodUs)
            seconds.append(t * *data.samplePeriodUs * 1e-6);
    }
    for (int c = 0; c < 3; ++c) {
        QJsonArray r, v;
        // The raw words, kPlotted per channel, come straight from the file's sample rows, before
        // any conversion.
        for (int i = 0; i < SampleBuffer::kPlotted; ++i)
            r.append(data.samples.rows[c][i]);
        for (const double y : curves[c].y)
            v.append(y);
        raw.append(r);
        values.append(v);
    }
    QJsonObject o{{"plug_code", hexText(data.plugCode, 4)},
                  {"timebase", s.timeBase},
                  {"level", s.triggerLevel},
                  {"mode", s.triggerFlags & GraphSettings::kManualMode ? "manual" : "auto"},
                  {"edge", s.triggerFlags & GraphSettings::kFallingEdge ? "falling" : "rising"},
                  {"names", names},
                  {"addresses", addresses},
                  {"letters", letters},
                  {"factors", factors},
                  {"times", times},
                  {"raw", raw},
                  {"values", values}};
    if (data.samplePeriodUs) {
        o["sample_period_us"] = *data.samplePeriodUs;
        o["time_s"] = seconds;
    }
    // Units of the project the file is read with, where it has them.
    if (!units.entries().isEmpty()) {
        QJsonArray unitNames;
        for (int n = 0; n < 4; ++n)
            unitNames.append(GraphUnits::channelUnit(units, s, n));
        o["units"] = unitNames;
    }
    return o;
}

void exportRecording(const QString& file, const QString& out, const Units::Table& units) {
    GraphFile::GraphData data;
    try {
        data = GraphFile::loadData(file);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    // An export always writes all three channels, unlike record's CSV, which has only the channels
    // asked for.
    saveRecording(data, FileName::of(out), 3, units);
}

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    if (!parser.positionalArguments().isEmpty())
        usage("record takes no arguments besides its options");
    if (!parser.isSet("channels"))
        usage("record needs --channels A,B,C");
    // Without --timeout, numberOption gives 10.0; the level, mode and edge texts arrive with their
    // option defaults, so only channels, trigger and out can be empty.
    RecordRequest request = recordRequest(
        parser.value("channels"), parser.value("trigger"),
        intOption(parser, "timebase", 1, 1, 65535), parser.value("level"), parser.value("mode"),
        parser.value("edge"), numberOption(parser, "timeout", 10.0), optionFileName(parser, "out"));
    // Progress goes to stderr only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
    request.progress = isatty(STDERR_FILENO) == 1;
    installStopHandler();
    Session session(globals);
    const QJsonObject o = record(session, request);
    if (globals.json)
        printJson(o);
    return Success;
}

} // namespace

Command recordCommand() {
    return {
        "record",
        "Records three channels after a trigger, as a graphic window does, and writes "
        "the 600 samples to a graph data file (.gda, as \"Save as grafics data\") or, for "
        "a name ending in .csv, the CSV export. Channels with an entry in the project's "
        "units.txt keep its type and scaling value in the file, and its sample period goes "
        "on a line after the samples.",
        "zorl -P demo/project record --channels n_soll,n_ist,iq_ist --trigger n_soll "
        "--mode manual --level 100 --timebase 2 --out step.gda",
        [](QCommandLineParser& p) {
            p.addOption({"channels", "Channels 1 to 3, separated by commas.", "A,B,C"});
            p.addOption({"trigger", "The trigger variable.", "VAR"});
            p.addOption({"timebase", "Time base, 1 to 65535 (default 1).", "N"});
            p.addOption({"level", "Trigger level, a whole number (default 0).", "L", "0"});
            p.addOption({"mode", "Trigger mode: auto or manual (default auto).", "MODE", "auto"});
            p.addOption(
                {"edge", "Trigger edge: rising or falling (default rising).", "EDGE", "rising"});
            p.addOption({"timeout", "Seconds to wait for the ready byte (default 10).", "S"});
            p.addOption({"out", "The file to write: .gda or .csv (replaced).", "FILE"});
        },
        run};
}

} // namespace Cli
