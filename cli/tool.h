#pragma once

#include "catalogs/spezlist.h"
#include "values/representation.h"
#include "values/units.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QCommandLineParser;

namespace line {
class ClientLine;
}

namespace Cli {

class Attachment;

// Exit codes of the tool: LineFailed also stands for a run that failed on
// its output file (a full disk).
enum Exit { Success = 0, LineFailed = 1, Usage = 2 };

// A failure that ends a command: its message (without "zorl: ") and exit code.
class Failure : public std::runtime_error {
  public:
    Failure(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }
    QString text() const { return QString::fromUtf8(what()); }

  private:
    int code_;
};

[[noreturn]] void usage(const QString& message);
[[noreturn]] void lineFailed(const QString& message);

// The global options as given, with the project's defaults applied.
struct Globals {
    QString port;
    int32_t baud = 115200;
    QString project; // folder ending in "/", empty for none
    QString spezFile;
    bool json = false;
    bool direct = false; // never attach to a monitor that serves the port
    // The project's units.txt; empty without one.
    Units::Table units;
};

// Sets the project folder and what its zorl_mon.prj says for names.
void useProject(Globals& globals, const QString& dir);

// Set by SIGINT, SIGTERM and SIGHUP; loops end at their next check.
extern volatile std::sig_atomic_t stopRequested;
void installStopHandler();
// Sleeps up to ms, returning early once a stop is requested.
void sleepUnlessStopped(int ms);

// A variable as a command names it, resolved to its address.
struct Variable {
    QString name; // as given
    uint16_t address = 0;
    QString scaling; // the catalog's text (comma decimals); empty for a bare address
};

// The description type and scaling for reading or writing: the letter of
// --as and the scaling value of --norm (given with '.'), or a variable's
// entry in the project's units.
struct ValueType {
    QString letter = QStringLiteral("D");
    std::optional<double> norm;
    bool fromUnits = false;
    QString unit;
};
ValueType valueType(const QString& letter, const QString& norm);

// What the options ask for: a type given with --as or --norm, raw words with
// --raw, or else each variable's units where the project has them.
struct TypeChoice {
    ValueType given;
    bool explicitType = false;
    bool raw = false;
};
TypeChoice typeChoice(const QCommandLineParser& parser);
// The type a variable is read or written in. Refuses a variable whose line
// in units.txt is damaged rather than taking it raw.
ValueType typeFor(const Globals& globals, const QString& reference, const TypeChoice& choice);
// Whether any of the types comes from the units.
bool anyUnits(const std::vector<ValueType>& types);
// "1523.4 rpm", or the value alone without a unit.
QString withUnit(const QString& value, const QString& unit);
// The scaling text the conversions take for v: --norm, else the catalog's.
QString scalingFor(const Variable& v, const ValueType& rep);

// The value of a word or float read, as the display window shows it with
// '.' decimals, and as a JSON value (a number, or text for "$" and "#").
struct Reading {
    Variable variable;
    QString letter;
    double raw = 0; // the word, or the float's bit pattern for "G"
    QString text;
    bool fromUnits = false;
    QString unit;
    std::optional<uint16_t> written; // the word a write sent
};
QJsonObject toJson(const Reading& r);

// The word or float that write sends for value, typed with '.' decimals in
// the representation rep. Refuses (a usage error) text that the send
// conversion would not send exactly as it is.
::Representation::SendValue sendValue(const Variable& v, const QString& value,
                                      const ValueType& rep);

// Refuses, before anything is read, a representation the variable cannot be
// read in ("N" without a scaling value).
void checkReadable(const Variable& v, const ValueType& rep);
// The reading of a raw word (or a float's bit pattern for "G").
Reading reading(const Variable& v, const ValueType& rep, double raw);

// The line to the controller and what the connect phase reads from it. The
// port is the session's own; or, while a monitor that holds it serves it, the
// session attaches to the monitor's socket; or, inside a server, the session
// runs each library call as one transaction of the server's engine.
class Session {
  public:
    explicit Session(const Globals& globals);
    Session(const Globals& globals, line::ClientLine& line);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Globals& globals() const { return globals_; }
    // Names from another project folder from now on.
    void useProject(const QString& dir);
    // Through a monitor's socket: whole requests go there instead of library calls.
    Attachment* attachment() const { return attachment_.get(); }

    // Runs library calls with the port's handle: at once on a port of our
    // own, as one transaction on an engine's.
    int32_t transact(const std::function<int32_t(int32_t handle)>& call);
    // A stop was asked for, or the client of a server has gone.
    bool stopped() const;

    // Synchronises with the controller, once until a transaction fails.
    void synchronise();
    uint16_t plugCode();
    bool isOn();
    void setOn(bool on);

    // A name as the value windows resolve it, or an address in integer text.
    Variable resolve(const QString& reference);
    // The same for a recording channel, as a graphic window resolves it.
    Variable resolveChannel(const QString& reference);

    Reading read(const Variable& v, const ValueType& rep);
    // Refuses text that the send conversion would not send as it is.
    Reading write(const Variable& v, const QString& value, const ValueType& rep);
    // Sends a value as it stands.
    void send(const Variable& v, const ::Representation::SendValue& value);

    // Marks the line as needing a new synchronisation and throws.
    [[noreturn]] void failed(const QString& what);

  private:
    bool open();
    void closeIfGone();

    Globals globals_;
    line::ClientLine* line_ = nullptr;
    std::unique_ptr<Attachment> attachment_;
    int32_t handle_ = -1;
    bool synchronised_ = false;
    std::optional<QStringList> catalog_;
    QList<spezlist::Entry> registers_;

    const QStringList& catalog();
    Variable remoteVariable(const QString& reference, bool channel);
};

// Reads the global options and the project's keys.
Globals globals(const QCommandLineParser& parser);
// Adds the global options to a parser.
void addGlobalOptions(QCommandLineParser& parser);

// One line on stdout.
void printLine(const QString& line);
void printJson(const QJsonObject& object);

// '.' decimals whatever the locale: the number text of --norm, --from and so on.
std::optional<double> parseNumber(const QString& text);
double numberOption(const QCommandLineParser& parser, const QString& name, double fallback);
int intOption(const QCommandLineParser& parser, const QString& name, int fallback, int lo, int hi);

} // namespace Cli
