/*
 * Collects the session's port, baud rate, plug code and on state into one JSON object, which the
 * info command prints either as JSON or as four labelled lines, after refusing any positional
 * argument.
 */
#include "cli/commands.h"
#include "common/inttext.h"

namespace Cli {

QJsonObject info(Session& session) {
    QJsonObject o;
    o["port"] = session.globals().port;
    o["baud"] = session.globals().baud;
    o["plug_code"] = hexText(session.plugCode(), 4);
    o["on"] = session.isOn();
    return o;
}

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    if (!parser.positionalArguments().isEmpty())
        usage("info takes no arguments");
    Session session(globals);
    const QJsonObject o = info(session);
    if (globals.json) {
        printJson(o);
        return Success;
    }
    printLine("port: " + o["port"].toString());
    // The baud rate is stored as a JSON number, so it is read back with toInt and formatted; port
    // and plug_code are already text.
    printLine("baud: " + QString::number(o["baud"].toInt()));
    printLine("plug code: " + o["plug_code"].toString());
    printLine(QStringLiteral("on: ") + (o["on"].toBool() ? "true" : "false"));
    return Success;
}

} // namespace

Command infoCommand() {
    return {"info",
            "Shows the port, the baud rate, the controller's plug code and whether it is on.",
            "zorl -p com1 info", [](QCommandLineParser&) {}, run};
}

} // namespace Cli
