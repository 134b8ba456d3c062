/*
 * Turns JSON request objects into calls on a Session and returns their results as JSON objects.
 * answer first applies an optional "project" folder, then handle dispatches on "op". A thrown
 * Failure comes back as a RequestError carrying the code and the text. session() creates the
 * Session lazily: on the engine's line when one was given, otherwise on the port of globals. That
 * is why version, load, export, measure, spectrum and fit never open it. An "arm" stores an Armed
 * record that a later "wait" on the same Requests consumes, so arm must come before wait.
 */
#include "cli/requests.h"

#include "cli/commands.h"
#include "common/inttext.h"
#include "values/representation.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

namespace Cli {

namespace {

// A number or a text of a request as the option text it stands for.
QString text(const QJsonValue& v) {
    // A JSON number prints in the shortest form that reads back to the same double, so 2000.0
    // gives "2000" and 0.5 gives "0.5". A boolean becomes "1" or "0". Anything else goes through
    // toString, which gives an empty text for a value that is not a string.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// The value of a write. A number for "$" or "#" is the word's value, not the
// digits of its notation: 255 is 00FF, not 0255.
QString valueText(const QJsonValue& v, const QString& letter) {
    // Only a JSON number for type $ or # is converted here. A string is passed on as typed, so the
    // text "00FF" still reaches the type's own notation unchanged.
    if (!v.isDouble() || (letter != "$" && letter != "#"))
        return text(v);
    const double d = v.toDouble();
    // A fraction such as 1.5 is refused before the range check.
    if (d != std::floor(d))
        usage("'" + text(v) + "' is not a value of type " + letter);
    // The range is that of an unsigned 16-bit word. usage throws, so for -1 or 65536 nothing past
    // this line runs.
    if (d < 0 || d > 65535)
        usage(text(v) + " is out of range for type " + letter + "; nothing written");
    const auto word = static_cast<int32_t>(d);
    // $ gives four hex digits, so 255 becomes "00FF". # gives the text of formatBits for the same
    // word.
    return letter == "$" ? hexText(static_cast<uint32_t>(word), 4)
                         : ::Representation::formatBits(word);
}

// A missing key is undefined and an explicit JSON null is null; both count as not given.
bool isGiven(const QJsonValue& v) {
    return !v.isUndefined() && !v.isNull();
}

// "as" and "norm" as --as and --norm, "raw" as --raw.
TypeChoice typeChoice(const QJsonObject& request) {
    TypeChoice choice;
    // The letter defaults to D when "as" is absent. "norm" goes through text, so the number 0.5
    // becomes "0.5". An absent norm gives an empty text, which valueType treats as no norm.
    choice.given = valueType(request["as"].toString(QStringLiteral("D")), text(request["norm"]));
    // explicitType decides in typeFor whether the project's units table may set the type. Only a
    // request that names "as" or "norm" keeps the table out.
    choice.explicitType = isGiven(request["as"]) || isGiven(request["norm"]);
    choice.raw = request["raw"].toBool();
    return choice;
}

// An undefined or null value gives nullopt, and a number is used as it is. A string is parsed by
// parseNumber. Anything else, such as a boolean, reaches parseNumber as an empty text and ends in
// the usage error.
std::optional<double> optionalNumber(const QJsonObject& request, const char* key) {
    const QJsonValue v = request[key];
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const auto n = v.isDouble() ? std::optional<double>(v.toDouble()) : parseNumber(v.toString());
    if (!n)
        usage(QStringLiteral("%1 takes a number").arg(QLatin1String(key)));
    return n;
}

// A list of names, or one text of names separated by commas.
QString names(const QJsonValue& v) {
    // A value that is not an array goes through toString. An array element that is not a string
    // becomes an empty entry between the commas.
    if (!v.isArray())
        return v.toString();
    QStringList list;
    for (const QJsonValue& c : v.toArray())
        list << c.toString();
    return list.join(u',');
}

} // namespace

// Keeps the request beside its armed recording, so that wait uses the channels, the output file
// and the timeout given at arm.
struct Requests::Armed {
    RecordRequest request;
    ArmedRecording recording;
};

Requests::Requests(const Globals& globals) : globals_(globals) {}

Requests::Requests(const Globals& globals, line::ClientLine& line)
    : globals_(globals), line_(&line) {}

Requests::~Requests() = default;

Session& Requests::session() {
    // The port opens with the first request that needs it and stays open.
    if (!session_)
        session_ = line_ != nullptr ? std::make_unique<Session>(globals_, *line_)
                                    : std::make_unique<Session>(globals_);
    return *session_;
}

// Each client gets its own Requests, shared by the handler closure. The session it opens and its
// arm/wait state therefore belong to that client and live as long as the handler does.
line::HandlerFactory socketRequests(const Globals& globals) {
    return [globals](line::ClientLine& line) {
        auto requests = std::make_shared<Requests>(globals, line);
        return [requests](const QJsonObject& request) { return requests->answer(request); };
    };
}

// The project switch happens before the op and changes globals_ for later requests as well.
line::RequestResult Requests::answer(const QJsonObject& request) {
    try {
        if (request["project"].isString()) {
            useProject(globals_, request["project"].toString());
            // An existing session is told of the new folder so it can drop a catalog read for the
            // old one. A session created later takes the new globals_ at creation.
            if (session_)
                session_->useProject(globals_.project);
        }
        return handle(request);
    } catch (const Failure& f) {
        // Only a Failure becomes an error reply; any other exception propagates out of answer.
        return line::RequestError{f.code(), f.text()};
    }
}

QJsonObject Requests::handle(const QJsonObject& request) {
    // A missing op gives an empty text, which falls through every branch to "unknown op ''".
    const QString op = request["op"].toString();
    if (op == "measure" || op == "spectrum" || op == "fit") {
        MeasureRequest m;
        m.file = FileName::of(request["file"].toString());
        // The channel defaults to 1 when the key is absent. A present value that is not an integer
        // gives 0.
        m.channel = request["channel"].isUndefined() ? 1 : request["channel"].toInt(0);
        // An explicit null and an absent key both give an empty letter.
        m.letter = request["as"].isNull() ? QString() : request["as"].toString();
        m.norm = optionalNumber(request, "norm");
        m.from = optionalNumber(request, "from");
        m.to = optionalNumber(request, "to");
        m.samplePeriodUs = optionalNumber(request, "sample_period_us");
        if (op == "spectrum")
            return spectrum(m);
        return op == "fit" ? fit(m) : measure(m);
    }
    // Neither these nor graph data files need the port.
    if (op == "version")
        return {{"version", QStringLiteral(ZORL_VERSION)}};
    if (op == "load")
        return recordingJson(request["file"].toString(), globals_.units);
    if (op == "export") {
        exportRecording(request["file"].toString(), request["out"].toString(), globals_.units);
        // The request's "out" value is echoed exactly as it was given.
        return {{"out", request["out"]}};
    }
    if (op == "read" || op == "write") {
        const Variable v = session().resolve(request["var"].toString());
        // The type is chosen for the resolved name, which is the reference as given.
        const ValueType rep = typeFor(globals_, v.name, typeChoice(request));
        if (op == "read")
            return toJson(session().read(v, rep));
        if (request["value"].isUndefined())
            usage(QStringLiteral("write needs a value"));
        // The value is converted with the chosen letter first, so a JSON number for $ or # arrives
        // at sendValue as hex or bit text.
        return toJson(session().write(v, valueText(request["value"], rep.letter), rep));
    }
    if (op == "resolve") {
        const QString name = request["var"].toString();
        // With "channel": true the name is resolved as a recording channel instead of a plain
        // variable.
        const Variable v =
            request["channel"].toBool() ? session().resolveChannel(name) : session().resolve(name);
        // The address is four hex digits, and the scaling is given with '.' in place of the
        // catalog's ','.
        return {{"name", v.name},
                {"address", hexText(v.address, 4)},
                {"scaling", QString(v.scaling).replace(u',', u'.')}};
    }
    if (op == "info")
        return info(session());
    if (op == "on" || op == "off") {
        session().setOn(op == "on");
        return {{"on", op == "on"}};
    }
    if (op == "record" || op == "arm") {
        // timebase defaults to 1. A present value that is not an integer gives 0 here.
        const int timeBase = request["timebase"].isUndefined() ? 1 : request["timebase"].toInt(0);
        const RecordRequest r = recordRequest(
            names(request["channels"]), request["trigger"].toString(), timeBase,
            request["level"].isUndefined() ? QStringLiteral("0") : text(request["level"]),
            request["mode"].toString(QStringLiteral("auto")),
            request["edge"].toString(QStringLiteral("rising")),
            optionalNumber(request, "timeout").value_or(10.0),
            FileName::of(request["out"].toString()));
        if (op == "record")
            return record(session(), r);
        // Armed; the script writes its stimulus, then waits.
        armed_.reset();
        armed_ = std::make_unique<Armed>(Armed{r, armRecording(session(), r)});
        return {{"armed", true}};
    }
    if (op == "wait") {
        if (!armed_)
            usage(QStringLiteral("wait needs an armed recording (arm first)"));
        // The recording is done with whatever comes of the wait.
        const std::unique_ptr<Armed> armed = std::move(armed_);
        RecordRequest& r = armed->request;
        // A timeout given with wait replaces the one given at arm.
        if (const auto timeout = optionalNumber(request, "timeout"))
            r.timeout = *timeout;
        // The negated test also catches zero, negative values and NaN, because NaN > 0 is false.
        if (!(r.timeout > 0))
            usage(QStringLiteral("timeout takes a positive number of seconds"));
        collectRecording(session(), armed->recording, r,
                         QStringLiteral("no trigger within %1 s").arg(r.timeout));
        // The channel count comes from the channels parsed at arm.
        saveRecording(armed->recording.data, r.out, static_cast<int>(r.channels.size()),
                      globals_.units);
        return {{"out", r.out.shown}};
    }
    if (op == "step") {
        // The type is looked up by the name before it is resolved. A missing value is refused
        // before stepRequest validates anything else.
        const ValueType rep = typeFor(globals_, request["var"].toString(), typeChoice(request));
        if (request["value"].isUndefined())
            usage(QStringLiteral("step needs a value"));
        // An empty "out" means nullopt below, so no file is saved.
        const QString out = request["out"].toString();
        const StepRequest r = stepRequest(
            request["var"].toString(), valueText(request["value"], rep.letter), rep,
            names(request["record"]), request["trigger"].toString(), text(request["level"]),
            request["edge"].toString(),
            request["timebase"].isUndefined() ? 1 : request["timebase"].toInt(0),
            optionalNumber(request, "timeout").value_or(5.0), request["back"].toBool(false),
            out.isEmpty() ? std::nullopt : std::optional<FileName>(FileName::of(out)));
        const StepResult result = step(session(), r);
        // "out" is an empty text when no file was asked for.
        return {{"out", out}, {"figures", toJson(result)}};
    }
    // usage throws, so this is the end of every unmatched op.
    usage("unknown op '" + op + "'");
}

} // namespace Cli
