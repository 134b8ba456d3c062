/*
 * Runs the step test. step reads the variable, arms a recording triggered by the change, writes
 * the new value, collects the recording and saves it if asked, then measures every channel.
 * stepRequest turns the command-line or JSON options into a StepRequest and validates them before
 * any of that, so bad options fail without touching the controller. run wires the step command's
 * options to both and prints the figures as a table or as JSON. Unless given, the trigger level
 * and edge come from StepTest::triggerFor applied to the old and the new word.
 */
#include "cli/commands.h"
#include "common/inttext.h"
#include "graphs/measure.h"
#include "graphs/steptest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace Cli {

namespace {

// Takes the low 16 bits of the integer part and reads them as two's complement. 65535 gives -1 and
// 32768 gives -32768, so the old and the new word compare in the same signed range.
int16_t signedWord(double raw) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(raw)));
}

} // namespace

StepResult step(Session& session, const StepRequest& request) {
    const Variable v = session.resolve(request.var);
    const ::Representation::SendValue value = sendValue(v, request.value, request.rep);
    // G writes a float, which has no word to trigger on.
    if (std::holds_alternative<float>(value))
        usage(QStringLiteral("step writes a word and triggers on it; G is a float"));
    // sendValue has already checked the value, so a bad VALUE fails here, before anything is read
    // or armed.
    const int16_t to = signedWord(std::get<int32_t>(value));

    StepResult result;
    result.before = session.read(v, request.rep);
    const int16_t from = signedWord(result.before.raw);
    // Without a change there is no edge to trigger on. An explicit level still lets the test run,
    // for example on another trigger variable.
    if (from == to && !request.level)
        usage(request.var + " holds " + result.before.text + " already: no step to trigger on");

    RecordRequest record;
    record.channels = request.channels;
    // The trigger defaults to VAR itself.
    record.trigger = request.trigger.isEmpty() ? request.var : request.trigger;
    record.timeBase = request.timeBase;
    const StepTest::Trigger trigger =
        from == to ? StepTest::Trigger{} : StepTest::triggerFor(from, to);
    // An explicit level or edge always takes precedence over the derived one.
    record.level = request.level.value_or(trigger.level);
    record.manual = true;
    record.falling = request.falling.value_or(trigger.falling);
    record.timeout = request.timeout;
    record.progress = request.progress;
    // Arming comes before the write, so the step itself falls inside the recording.
    ArmedRecording armed = armRecording(session, record);

    // From the write on, the old value goes back whatever happens, if asked.
    const auto back = [&] {
        if (request.back)
            session.send(v, static_cast<int32_t>(from));
    };
    try {
        session.send(v, value);
        collectRecording(session, armed, record,
                         QStringLiteral("no trigger within %1 s").arg(request.timeout));
    } catch (const Failure&) {
        try {
            back();
        } catch (const Failure&) {
            // The line is gone: the first failure is the one to tell.
        }
        throw;
    }
    // Outside the try, a failed write-back throws its own Failure, and the recording collected
    // above is then neither saved nor returned.
    back();

    result.data = armed.data;
    if (request.out)
        saveRecording(result.data, *request.out, static_cast<int>(request.channels.size()),
                      session.globals().units);
    // Channels are numbered from 1, giving one Measured per channel in the order of --record.
    for (int c = 1; c <= request.channels.size(); ++c) {
        MeasureRequest m;
        m.channel = c;
        result.figures.push_back(measureData(result.data, m));
    }
    return result;
}

StepRequest stepRequest(const QString& var, const QString& value, const ValueType& rep,
                        const QString& channels, const QString& trigger, const QString& level,
                        const QString& edge, int timeBase, double timeout, bool back,
                        const std::optional<FileName>& out) {
    StepRequest r;
    r.var = var;
    r.value = value;
    r.rep = rep;
    // recordChannels gets the option name to use in its messages.
    r.channels = recordChannels(channels, QStringLiteral("--record"));
    r.trigger = trigger;
    // An empty level means "derive it from the step"; any other text must be a whole number.
    if (!level.isEmpty()) {
        const auto parsed = parseIntText(level);
        if (!parsed)
            usage("--level takes a whole number, not '" + level + "'");
        r.level = *parsed;
    }
    if (!edge.isEmpty()) {
        if (edge != "rising" && edge != "falling")
            usage("--edge takes rising or falling, not '" + edge + "'");
        r.falling = edge == "falling";
    }
    // The JSON path reaches this range check directly; the command line has already passed
    // intOption with the same limits.
    if (timeBase < 1 || timeBase > 65535)
        usage(QStringLiteral("--timebase takes a whole number from 1 to 65535"));
    r.timeBase = timeBase;
    // The negated test also refuses NaN.
    if (!(timeout > 0))
        usage(QStringLiteral("--timeout takes a positive number of seconds"));
    r.timeout = timeout;
    r.back = back;
    if (out) {
        // Known before anything is written to the controller.
        checkWritable(*out);
        r.out = out;
    }
    return r;
}

QJsonArray toJson(const StepResult& result) {
    QJsonArray list;
    for (const Measured& m : result.figures)
        list.append(toJson(m));
    return list;
}

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        usage("step needs a variable and a value");
    if (!parser.isSet("record"))
        usage("step needs --record A[,B[,C]]");
    StepRequest request =
        stepRequest(args[0], args[1], typeFor(globals, args[0], typeChoice(parser)),
                    parser.value("record"), parser.value("trigger"), parser.value("level"),
                    parser.value("edge"), intOption(parser, "timebase", 1, 1, 65535),
                    numberOption(parser, "timeout", 5.0), parser.isSet("back"),
                    parser.isSet("out") ? std::optional<FileName>(optionFileName(parser, "out"))
                                        : std::nullopt);
    // Progress is shown only when stderr is a terminal.
    request.progress = isatty(STDERR_FILENO) == 1;
    // The handler is installed so that Ctrl-C sets the stop flag the waits poll.
    installStopHandler();
    Session session(globals);
    const StepResult result = step(session, request);
    // With --json the result is one compact JSON array on one line.
    if (globals.json) {
        printLine(QString::fromUtf8(QJsonDocument(toJson(result)).toJson(QJsonDocument::Compact)));
        return Success;
    }
    QStringList names;
    std::vector<Measure::Figures> figures;
    for (const Measured& m : result.figures) {
        names << m.name;
        figures.push_back(m.figures);
    }
    // Otherwise one table lists each channel's name and figures.
    std::fputs(Measure::tableText(names, figures).toUtf8().constData(), stdout);
    return Success;
}

} // namespace

Command stepCommand() {
    return {"step",
            "The step test: reads VAR, arms the recorder with the trigger on VAR midway between "
            "the old and the new value, on the edge of the step, writes VALUE as write does, "
            "waits for the recording and prints each channel's figures as measure does (--json: "
            "a list, one object per channel). With --back the old value is written again "
            "afterwards, also when the recording fails.",
            "zorl -P demo/project step n_soll 2000 --as N --record n_soll,n_ist,iq_ist --back "
            "--out step.gda",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addOption({"record", "Channels 1 to 3, separated by commas.", "A,B,C"});
                p.addOption({"trigger", "The trigger variable (default VAR).", "VAR"});
                p.addOption({"level",
                             "Trigger level, a whole number (default: midway between the old "
                             "and the new word).",
                             "L"});
                p.addOption({"edge",
                             "Trigger edge: rising or falling (default: the direction of the "
                             "step).",
                             "EDGE"});
                p.addOption({"timebase", "Time base, 1 to 65535 (default 1).", "N"});
                p.addOption({"timeout",
                             "Seconds to wait for the recording after the write (default 5).",
                             "S"});
                p.addOption({"back", "Write the old value again afterwards."});
                p.addOption({"out", "Save the recording: .gda or .csv (replaced).", "FILE"});
                p.addPositionalArgument("VAR", "Variable name or address.");
                p.addPositionalArgument("VALUE", "The new value in the type's notation.");
            },
            run};
}

} // namespace Cli
