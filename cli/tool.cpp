/*
 * Provides the shared machinery of the command-line tool. This includes Failure exceptions for
 * errors, a stop flag set by signals, number and option parsing, the global options and project
 * folder, and value types with their conversion. It also holds Session, the connection through
 * which every command reads and writes. A Session uses a monitor's socket when it can attach to
 * one, else an engine's line given to it, else a port it opens itself, and each operation picks
 * the matching path. On the direct paths the controller is synchronised once. The address catalog
 * read in the connect phase is kept until a failure or a project change drops it.
 */
#include "cli/tool.h"

#include "app/projectkeys.h"
#include "catalogs/varlist.h"
#include "cli/attach.h"
#include "comm/kestro.h"
#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/portholder.h"
#include "common/textfile.h"
#include "common/zorlerror.h"
#include "graphs/channelresolution.h"
#include "line/lineserver.h"
#include "values/representation.h"
#include "values/resolution.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Cli {

// volatile sig_atomic_t is the type a signal handler may write and the loops may poll without
// races.
volatile std::sig_atomic_t stopRequested = 0;

namespace {

extern "C" void onStopSignal(int) {
    // The handler only sets the flag; every loop that waits checks it.
    stopRequested = 1;
}

// The baud rates of the monitor's list, by project list position.
constexpr std::array<int32_t, ProjectKeys::baudCount> baudRates{9600,  19200, 38400,
                                                                57600, 76800, 115200};

// Takes its argument by value, so the caller's text is left unchanged.
QString dots(QString text) {
    return text.replace(u',', u'.');
}

// An address typed as integer text: it starts with a digit, a sign or "$",
// so that names such as "x1" stay names.
bool looksLikeAddress(const QString& text) {
    // "$1A", "-5" and " 12" match as addresses, while "x1" does not.
    static const QRegularExpression start(QStringLiteral("^\\s*[+-]?(\\$|[0-9])"));
    return start.match(text).hasMatch();
}

QString hex4(uint32_t value) {
    return hexText(value, 4);
}

QString describe(const Variable& v) {
    return v.name + " (" + hex4(v.address) + ")";
}

// The keys of the project's zorl_mon.prj, if it has one.
std::optional<ProjectKeys::Settings> projectSettings(const QString& project) {
    // project already ends in '/' as openProject sets it, so the file name appends directly.
    const QString prj = project + "zorl_mon.prj";
    if (!QFileInfo(prj).isFile())
        return std::nullopt;
    try {
        return ProjectKeys::read(KeyValueList(TextFile::readLines(prj)));
    } catch (const ZorlError& e) {
        // A parse error becomes a usage error. usage throws, so no path leaves the function
        // without a value.
        usage(e.text());
    }
}

} // namespace

// It always throws, and callers rely on it never returning.
void usage(const QString& message) {
    throw Failure(Usage, message);
}

void lineFailed(const QString& message) {
    throw Failure(LineFailed, message);
}

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // sa_flags stays zero from the value-initialisation of action.
    sigemptyset(&action.sa_mask);
    // A closed terminal or a service manager ends a run as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void sleepUnlessStopped(int ms) {
    while (ms > 0 && !stopRequested) {
        // Sleeping in slices of 20 ms notices a stop within about one slice. A wait of 100 ms is
        // five sleeps.
        const int step = std::min(ms, 20);
        timespec t{0, static_cast<long>(step) * 1000000L};
        nanosleep(&t, nullptr);
        ms -= step;
    }
}

std::optional<double> parseNumber(const QString& text) {
    // Plain C-locale text: QString::toDouble ignores the user's locale.
    bool ok = false;
    const QString t = text.trimmed();
    const double v = t.toDouble(&ok);
    // A comma is refused, so "1,5" is never taken as a number. Infinity and NaN are refused as
    // well.
    if (!ok || !std::isfinite(v) || t.contains(u','))
        return std::nullopt;
    return v;
}

double numberOption(const QCommandLineParser& parser, const QString& name, double fallback) {
    if (!parser.isSet(name))
        return fallback;
    const auto v = parseNumber(parser.value(name));
    if (!v)
        usage("--" + name + " takes a number with '.' decimals, not '" + parser.value(name) + "'");
    return *v;
}

int intOption(const QCommandLineParser& parser, const QString& name, int fallback, int lo, int hi) {
    if (!parser.isSet(name))
        return fallback;
    const auto v = parseIntText(parser.value(name));
    // For example, --timebase 0 with lo 1 is refused, and the message quotes the text as typed.
    if (!v || *v < lo || *v > hi)
        usage(QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'")
                  .arg(name)
                  .arg(lo)
                  .arg(hi)
                  .arg(parser.value(name)));
    return *v;
}

void addGlobalOptions(QCommandLineParser& parser) {
    parser.addOption({{"p", "port"},
                      "Serial port: com1 to com8 (KESTRO_COMn names the device) or a device "
                      "path. Default: the project's port, else com1.",
                      "PORT"});
    parser.addOption(
        {{"b", "baud"}, "Baud rate. Default: the project's baud rate, else 115200.", "RATE"});
    parser.addOption({{"P", "project"},
                      "Project folder (zorl_mon.prj, varlist.txt, the register list), for "
                      "variable names.",
                      "DIR"});
    parser.addOption({"step",
                      "Send N request bytes before reading their replies (1 to 100), as "
                      "KESTRO_STEP.",
                      "N"});
    parser.addOption({"json", "One JSON object per line on stdout instead of text."});
    parser.addOption({"direct", "Open the port even where a monitor that holds it serves it: "
                                "never attach to the monitor's socket."});
}

namespace {

// Makes dir the project of g: its folder, register file and units; returns
// the keys of its zorl_mon.prj, if it has one.
std::optional<ProjectKeys::Settings> openProject(Globals& g, const QString& dir) {
    if (!QFileInfo(dir).isDir())
        usage(dir + ": no such project folder");
    // The path is made absolute with a trailing slash, so file names can be appended directly.
    g.project = QDir(dir).absolutePath() + u'/';
    const auto s = projectSettings(g.project);
    // A folder without zorl_mon.prj has no register file.
    g.spezFile = s ? s->spezFileName : QString();
    try {
        g.units = Units::Table::load(g.project);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    return s;
}

} // namespace

void useProject(Globals& g, const QString& dir) {
    openProject(g, dir);
}

Globals globals(const QCommandLineParser& parser) {
    Globals g;
    std::optional<int> portIndex;
    std::optional<int> baudIndex;
    if (parser.isSet("project")) {
        // Port and baud indexes come only from a project that has a zorl_mon.prj.
        if (const auto s = openProject(g, parser.value("project"))) {
            portIndex = s->portIndex;
            baudIndex = s->baudIndex;
        }
    }
    g.direct = parser.isSet("direct");
    // The order is --port, then the project's index plus one (index 2 gives "com3"), then com1.
    g.port = parser.isSet("port")    ? parser.value("port")
             : portIndex.has_value() ? QStringLiteral("com%1").arg(*portIndex + 1)
                                     : QStringLiteral("com1");
    // An explicit --port with an empty value is refused.
    if (g.port.isEmpty())
        usage(QStringLiteral("--port needs a port name"));
    // The project's baud index is used first, and an explicit --baud from 1 to 4000000 replaces
    // it.
    g.baud = baudIndex ? baudRates[static_cast<size_t>(*baudIndex)] : 115200;
    g.baud = intOption(parser, "baud", g.baud, 1, 4000000);
    if (parser.isSet("step")) {
        // The library reads it whenever it opens a port.
        const int n = intOption(parser, "step", 1, 1, 100);
        qputenv("KESTRO_STEP", QByteArray::number(n));
    }
    g.json = parser.isSet("json");
    return g;
}

ValueType valueType(const QString& letter, const QString& norm) {
    ValueType rep;
    // An empty letter means D.
    rep.letter = letter.isEmpty() ? QStringLiteral("D") : letter;
    if (!::Representation::isDescriptionType(rep.letter))
        usage("--as takes one of D U $ # F N G, not '" + letter + "'");
    if (!norm.isEmpty()) {
        rep.norm = parseNumber(norm);
        if (!rep.norm)
            usage("--norm takes a number with '.' decimals, not '" + norm + "'");
    }
    return rep;
}

TypeChoice typeChoice(const QCommandLineParser& parser) {
    TypeChoice c;
    c.given = valueType(parser.value("as"), parser.value("norm"));
    c.explicitType = parser.isSet("as") || parser.isSet("norm");
    c.raw = parser.isSet("raw");
    return c;
}

ValueType typeFor(const Globals& globals, const QString& reference, const TypeChoice& choice) {
    // An explicit type or --raw wins; otherwise the project's units table may set the type.
    if (choice.explicitType || choice.raw)
        return choice.given;
    // A damaged units entry for this name is a usage error, prefixed with the project path.
    if (const auto damage = globals.units.damageOf(reference))
        usage(globals.project + damage->text());
    const auto entry = globals.units.find(reference);
    // A name absent from the units table keeps the given type, which defaults to D.
    if (!entry)
        return choice.given;
    ValueType t;
    t.letter = entry->letter;
    // The units scaling becomes the norm, so scalingFor takes it instead of the catalog's scaling.
    t.norm = entry->scaling;
    t.fromUnits = true;
    t.unit = entry->unit;
    return t;
}

bool anyUnits(const std::vector<ValueType>& types) {
    return std::any_of(types.begin(), types.end(), [](const ValueType& t) { return t.fromUnits; });
}

QString withUnit(const QString& value, const QString& unit) {
    return unit.isEmpty() ? value : value + u' ' + unit;
}

QString scalingFor(const Variable& v, const ValueType& rep) {
    if (rep.norm) {
        // The conversions read the comma; 17 digits keep the value exact.
        return QString::number(*rep.norm, 'g', 17).replace(u'.', u',');
    }
    // Without a norm, the variable's own scaling from the catalog or register list is used.
    return v.scaling;
}

QJsonObject toJson(const Reading& r) {
    QJsonObject o;
    o["name"] = r.variable.name;
    o["address"] = hex4(r.variable.address);
    o["raw"] = r.raw;
    // JSON has no number for an infinite float or NaN: they stay the text
    // "inf", "-inf" or "nan", as the logs write them.
    const auto number = parseNumber(r.text);
    // For $ and #, the text stays a string even when it looks numeric, such as "0010". A text
    // parseNumber refuses, such as "inf", also stays a string.
    if (r.letter == "$" || r.letter == "#" || !number)
        o["value"] = r.text;
    else
        o["value"] = *number;
    if (r.fromUnits) {
        o["type"] = r.letter;
        o["unit"] = r.unit;
    }
    return o;
}

void printLine(const QString& line) {
    // The newline is added and stdout flushed, so a reader on a pipe sees each line at once.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void printJson(const QJsonObject& object) {
    printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

namespace {

// "zorl_mon (pid 4242)": the one who holds a busy port, with a word on
// sharing when it is a monitor that could serve it.
QString heldMessage(const QString& port, int32_t holder) {
    const QString name = PortHolder::name(holder);
    // A holder of 0 or less means the library gave no process id.
    if (holder <= 0)
        return port + " is in use by another program";
    const QString who = (name.isEmpty() ? QStringLiteral("a program") : name) +
                        QStringLiteral(" (pid %1)").arg(holder);
    QString text = port + " is in use by " + who;
    // Only a holder named zorl_mon gets the hint about sharing.
    if (name == u"zorl_mon")
        text += QStringLiteral("; start it with --serve to share it");
    return text;
}

} // namespace

Session::Session(const Globals& globals) : globals_(globals) {
    // Unless --direct is set, the session first tries the monitor's socket, and an attached
    // session never opens the port.
    if (!globals_.direct) {
        attachment_ = Attachment::to(globals_.port);
        if (attachment_)
            return;
    }
    if (!open()) {
        // A busy port is not a missing one: say who holds it where the library knows.
        int32_t error = 0, holder = 0;
        // The library is asked why the open failed and which process holds the port.
        kestro_open_failure(&error, &holder);
        // lineFailed throws, so the general message below is reached only when the error is not
        // EBUSY.
        if (error == EBUSY)
            lineFailed(heldMessage(globals_.port, holder));
        lineFailed(globals_.port + ": the port cannot be opened");
    }
}

Session::Session(const Globals& globals, line::ClientLine& line)
    : globals_(globals), line_(&line) {}

bool Session::open() {
    const QByteArray port = globals_.port.toLocal8Bit();
    const int32_t handle = kestro_init(port.constData(), globals_.baud);
    // Only handles from 1 to 65535 count as open.
    if (handle < 1 || handle > 65535)
        return false;
    handle_ = handle;
    return true;
}

void Session::closeIfGone() {
    // An adapter pulled or a simulator ended: the port is dead for good, and
    // the next request opens it by its name again, as the monitor does. An
    // engine's port is the monitor's business.
    uint8_t gone = 0;
    // It returns early for an engine's line, for no open handle, for a failed hangup query, or for
    // a port that is not gone.
    if (line_ != nullptr || handle_ < 1 || kestro_hangup_read(handle_, &gone) != KESTRO_OK ||
        gone == 0)
        return;
    kestro_close(handle_);
    // A handle of -1 makes synchronise open the port again by its name.
    handle_ = -1;
}

Session::~Session() {
    if (handle_ >= 1)
        kestro_close(handle_);
}

void Session::useProject(const QString& dir) {
    Globals g = globals_;
    Cli::useProject(g, dir);
    // If the folder and register file are unchanged, the catalog read so far is kept.
    if (g.project == globals_.project && g.spezFile == globals_.spezFile)
        return;
    globals_ = g;
    // The catalog and registers are dropped, so the next lookup reads them from the new folder.
    catalog_.reset();
    registers_.clear();
}

int32_t Session::transact(const std::function<int32_t(int32_t handle)>& call) {
    if (line_ == nullptr)
        return call(handle_);
    int32_t result = -1;
    // If the line refuses the call, the session fails; otherwise the result is what the library
    // call returned.
    if (!line_->run([&](int32_t handle) { result = call(handle); }))
        lineFailed(globals_.port + ": the monitor has closed the line");
    return result;
}

bool Session::stopped() const {
    // Combines the process-wide stop flag with the stop flag of the engine's line.
    return stopRequested || (line_ != nullptr && line_->stopped());
}

void Session::failed(const QString& what) {
    // As the monitor after a failed poll: the next request connects anew,
    // address table included, in case another controller answers then.
    synchronised_ = false;
    // Dropping the catalog makes the next request read the address table again after
    // synchronising.
    catalog_.reset();
    closeIfGone();
    lineFailed(what + " failed on " + globals_.port + ": no reply or a wrong echo");
}

void Session::synchronise() {
    // An attached session leaves the connection to the monitor and never synchronises itself.
    if (synchronised_ || attachment_)
        return;
    // A device still away fails as a silent one does.
    if ((line_ == nullptr && handle_ < 1 && !open()) ||
        transact([](int32_t h) { return kestro_synchronisation(h); }) != KESTRO_OK) {
        catalog_.reset();
        closeIfGone();
        lineFailed(globals_.port + ": the controller does not answer");
    }
    // The flag is set only after success, so every later call skips the synchronisation.
    synchronised_ = true;
}

uint16_t Session::plugCode() {
    if (attachment_) {
        // The monitor's info reply gives the plug code as hex text; text that cannot be parsed
        // gives 0.
        const auto code =
            parseIntText("$" + attachment_->request({{"op", "info"}})["plug_code"].toString());
        return static_cast<uint16_t>(code.value_or(0));
    }
    synchronise();
    uint16_t code = 0;
    if (transact([&](int32_t h) { return kestro_steckercode_read(h, &code); }) != KESTRO_OK)
        failed(QStringLiteral("reading the plug code"));
    return code;
}

bool Session::isOn() {
    if (attachment_)
        return attachment_->request({{"op", "info"}})["on"].toBool();
    synchronise();
    uint16_t state = 0;
    if (transact([&](int32_t h) { return kestro_on_off_read(h, &state); }) != KESTRO_OK)
        failed(QStringLiteral("reading the on/off state"));
    // Only state 1 counts as on.
    return state == 1;
}

void Session::setOn(bool on) {
    if (attachment_) {
        attachment_->request({{"op", on ? "on" : "off"}});
        return;
    }
    synchronise();
    if (transact([&](int32_t h) { return kestro_on_off_write(h, on ? 1 : 0); }) != KESTRO_OK)
        failed(on ? QStringLiteral("switching on") : QStringLiteral("switching off"));
}

const QStringList& Session::catalog() {
    if (catalog_)
        return *catalog_;
    // The connect phase: the controller's address table pairs with varlist.txt.
    synchronise();
    uint8_t count = 0;
    if (transact([&](int32_t h) { return kestro_adress_length_read(h, &count); }) != KESTRO_OK)
        failed(QStringLiteral("reading the address count"));
    // count is a uint8_t, so at most 255 entries are read, into indexes 0 to 254.
    std::array<uint16_t, 256> table{};
    // The library numbers the entries from 1, and they are stored from index 0.
    for (int i = 1; i <= count; ++i)
        if (transact([&](int32_t h) {
                return kestro_adresse_read(h, static_cast<uint8_t>(i), &table[i - 1]);
            }) != KESTRO_OK)
            failed(QStringLiteral("reading address table entry %1").arg(i));
    GridData grid = varlist::createGrid();
    try {
        if (!globals_.project.isEmpty()) {
            const QString path = globals_.project + "varlist.txt";
            if (QFileInfo(path).isFile())
                varlist::loadLines(grid, TextFile::readLines(path));
            // The register list names a file in the project folder only.
            const QString& spez = globals_.spezFile;
            // Only a bare file name in the project folder is read; a name containing a slash or
            // backslash is skipped.
            if (!spez.isEmpty() && !spez.contains(u'/') && !spez.contains(u'\\') &&
                QFileInfo(globals_.project + spez).isFile())
                registers_ = spezlist::parseLines(TextFile::readLines(globals_.project + spez));
        }
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    // The catalog pairs the varlist grid with the first count addresses of the table.
    catalog_ = varlist::buildCatalog(grid, table, count);
    return *catalog_;
}

Variable Session::remoteVariable(const QString& reference, bool channel) {
    // The monitor's session resolves the name, with our project folder.
    QJsonObject request{{"op", "resolve"}, {"var", reference}, {"channel", channel}};
    if (!globals_.project.isEmpty())
        request["project"] = globals_.project;
    // The reply gives the address as hex text and the scaling with '.', which is turned back into
    // ','.
    const QJsonObject reply = attachment_->request(request);
    Variable v;
    v.name = reference;
    // An address that cannot be parsed gives 0.
    v.address = static_cast<uint16_t>(parseIntText("$" + reply["address"].toString()).value_or(0));
    v.scaling = reply["scaling"].toString().replace(u'.', u',');
    return v;
}

Variable Session::resolve(const QString& reference) {
    Variable v;
    v.name = reference;
    // An address skips the catalog, so the variable keeps the default scaling of Variable.
    if (looksLikeAddress(reference)) {
        const auto address = parseIntText(reference);
        if (!address || *address < 0 || *address > 0xFFFF)
            usage(reference + ": not an address from 0 to 0xFFFF");
        v.address = static_cast<uint16_t>(*address);
        return v;
    }
    // A blank name is refused before any catalog is read.
    if (reference.trimmed().isEmpty())
        usage(QStringLiteral("an empty variable name"));
    if (attachment_)
        return remoteVariable(reference, false);
    std::optional<QString> addressText;
    // The catalog is searched first; a register-list name gets the scaling "1,00".
    if (const auto hit = Resolution::catalogAddress(catalog(), reference)) {
        addressText = hit->address;
        v.scaling = hit->scaling;
    } else if (const auto reg = spezlist::lookup(registers_, reference)) {
        addressText = *reg;
        v.scaling = QStringLiteral("1,00");
    }
    // The address texts are hex without '$', so "1A2" gives 0x1A2.
    const auto address = addressText ? parseIntText("$" + addressText->trimmed()) : std::nullopt;
    if (!address) {
        usage(globals_.project.isEmpty()
                  ? "unknown variable " + reference + " (no project folder: give -P DIR)"
                  : "unknown variable " + reference);
    }
    // The library takes the low 16 bits, as the windows' rows do.
    v.address = static_cast<uint16_t>(*address);
    return v;
}

Variable Session::resolveChannel(const QString& reference) {
    // An address text is resolved by resolve, the same way as for a plain variable.
    if (looksLikeAddress(reference))
        return resolve(reference);
    if (attachment_)
        return remoteVariable(reference, true);
    const QStringList& names = catalog();
    const auto lookup = [this](const QString& name) { return spezlist::lookup(registers_, name); };
    const auto address = ChannelResolution::channelAddress(reference, names, lookup);
    if (!address) {
        usage(globals_.project.isEmpty()
                  ? "unknown variable " + reference + " (no project folder: give -P DIR)"
                  : "unknown variable " + reference);
    }
    Variable v;
    v.name = reference;
    v.address = *address;
    return v;
}

void checkReadable(const Variable& v, const ValueType& rep) {
    // N needs a scaling that parseFraction accepts, from --norm, units or the catalog.
    if (rep.letter == "N" && !::Representation::parseFraction(scalingFor(v, rep)))
        usage(v.name + ": N needs a scaling value: give --norm");
}

namespace {

// Text for machines: '.' decimals, and an infinite float or NaN as "inf",
// "-inf" or "nan".
QString machineText(const QString& text) {
    // The upper-case forms become "inf", "-inf" or "nan"; any other text gets '.' decimals.
    if (text == u"INF" || text == u"-INF" || text == u"NAN")
        return text.toLower();
    return dots(text);
}

// What a monitor's session reads or writes for us: the word as it is, or the float.
QString rawType(const ValueType& rep) {
    // The monitor is asked for the word unconverted or the float, so the conversion here uses this
    // session's own type and scaling.
    return rep.letter == "G" ? QStringLiteral("G") : QStringLiteral("U");
}

} // namespace

Reading reading(const Variable& v, const ValueType& rep, double raw) {
    // Text uses the precision of the display window.
    const ::Precision precision = ::Precision::of(WindowKind::Display);
    Reading r;
    r.variable = v;
    r.letter = rep.letter;
    r.raw = raw;
    r.fromUnits = rep.fromUnits;
    r.unit = rep.unit;
    if (rep.letter == "G") {
        // raw holds the float's bit pattern, as Session::read passes it.
        const auto bits = static_cast<uint32_t>(raw);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        r.text = machineText(::Representation::readFloat(value, precision.readFloat));
        return r;
    }
    // The display window shows the word 0x8000 as +32768; here the signed
    // types take it as two's complement, so that -32768 reads back as written.
    const bool signedType = rep.letter == "D" || rep.letter == "F" || rep.letter == "N";
    const auto word = static_cast<int32_t>(raw);
    r.text = machineText(::Representation::readWord(rep.letter,
                                                    signedType && word == 32768 ? -32768 : word,
                                                    scalingFor(v, rep), precision.readFraction)
                             .value_or(QString()));
    return r;
}

Reading Session::read(const Variable& v, const ValueType& rep) {
    checkReadable(v, rep);
    if (attachment_) {
        const QJsonObject reply = attachment_->request(
            {{"op", "read"}, {"var", "$" + hex4(v.address)}, {"as", rawType(rep)}});
        // The monitor's raw value goes through the same conversion as a local read.
        return reading(v, rep, reply["raw"].toDouble());
    }
    synchronise();
    if (rep.letter == "G") {
        float value = 0;
        if (transact([&](int32_t h) { return kestro_float_read(h, v.address, &value); }) !=
            KESTRO_OK)
            failed("reading " + describe(v));
        uint32_t bits = 0;
        // The 32-bit pattern fits exactly in the double raw.
        std::memcpy(&bits, &value, sizeof bits);
        return reading(v, rep, bits);
    }
    int32_t raw = 0;
    if (transact([&](int32_t h) { return kestro_int_read(h, v.address, &raw); }) != KESTRO_OK)
        failed("reading " + describe(v));
    return reading(v, rep, raw);
}

::Representation::SendValue sendValue(const Variable& v, const QString& value,
                                      const ValueType& rep) {
    const QString scaling = scalingFor(v, rep);
    if (rep.letter == "N") {
        const auto s = ::Representation::parseFraction(scaling);
        // A scaling of 0 is refused for N.
        if (!s || *s == 0.0)
            usage(v.name + ": N needs a scaling value other than 0: give --norm");
    }
    // The conversions read the comma; here '.' is the decimal separator and
    // only the bit pattern keeps its dots.
    QString typed = value;
    const bool fraction = rep.letter == "F" || rep.letter == "N" || rep.letter == "G";
    if (fraction) {
        // A comma in an F, N or G value is refused. Then "1.5" becomes "1,5" for the conversions.
        if (typed.contains(u','))
            usage("'" + value + "' is not a value of type " + rep.letter +
                  " (use '.' for decimals)");
        typed.replace(u'.', u',');
    }
    // Each failing case throws through usage, so only Ok reaches the conversion below.
    switch (::Representation::checkSend(rep.letter, typed, scaling)) {
    case ::Representation::SendCheck::NotANumber:
        usage("'" + value + "' is not a value of type " + rep.letter);
    case ::Representation::SendCheck::OutOfRange:
        if (rep.fromUnits) {
            // With a units type, the message gives the variable's range in its unit.
            const Units::Range range = Units::range({v.name, rep.letter, rep.norm, rep.unit});
            usage(withUnit(value, rep.unit) + " is out of range for " + v.name + " (" +
                  Units::shortNumber(range.low) + " .. " +
                  withUnit(Units::shortNumber(range.high), rep.unit) + "); nothing written");
        }
        usage(value + " is out of range for type " + rep.letter + "; nothing written");
    case ::Representation::SendCheck::Ok:
        break;
    }
    return *::Representation::sendValue(rep.letter, typed, scaling);
}

void Session::send(const Variable& v, const ::Representation::SendValue& value) {
    if (attachment_) {
        // The word as it goes on the wire (a negative one as D), or the float
        // in plain digits that read back exactly, so that the monitor's
        // session sends exactly what we would.
        QJsonObject request{{"op", "write"}, {"var", "$" + hex4(v.address)}};
        if (std::holds_alternative<float>(value)) {
            request["as"] = "G";
            // Shortest digits that read back to the same float.
            request["value"] = QString::number(static_cast<double>(std::get<float>(value)), 'f',
                                               QLocale::FloatingPointShortest);
        } else {
            const int32_t word = std::get<int32_t>(value);
            // A negative word goes as D and any other as U, so -1 is sent as D -1.
            request["as"] = word < 0 ? "D" : "U";
            request["value"] = word;
        }
        attachment_->request(request);
        return;
    }
    synchronise();
    const int32_t result = transact([&](int32_t h) {
        // The variant picks the float write or the word write.
        return std::holds_alternative<float>(value)
                   ? kestro_float_write(h, v.address, std::get<float>(value))
                   : kestro_int_write(h, v.address, std::get<int32_t>(value));
    });
    if (result != KESTRO_OK)
        failed("writing " + describe(v));
}

Reading Session::write(const Variable& v, const QString& value, const ValueType& rep) {
    const ::Representation::SendValue sent = sendValue(v, value, rep);
    send(v, sent);
    // Reading back after the write shows what the controller now holds.
    Reading r = read(v, rep);
    if (const auto* word = std::get_if<int32_t>(&sent))
        r.written = static_cast<uint16_t>(*word & 0xFFFF);
    return r;
}

} // namespace Cli
