/*
 * Provides the on and off commands through one shared switchTo. It refuses any positional
 * argument, opens a session from the global options and sets the controller's state. With --json
 * it then prints the state that was asked for.
 */
#include "cli/commands.h"

namespace Cli {

namespace {

int switchTo(bool on, const QCommandLineParser& parser, const Globals& globals) {
    if (!parser.positionalArguments().isEmpty())
        usage((on ? QStringLiteral("on") : QStringLiteral("off")) + " takes no arguments");
    Session session(globals);
    session.setOn(on);
    if (globals.json)
        printJson({{"on", on}});
    return Success;
}

} // namespace

Command onCommand() {
    return {"on", "Switches the controller on, as the main window's \"On\" button does.",
            "zorl -p com1 on", [](QCommandLineParser&) {},
            [](const QCommandLineParser& p, const Globals& g) { return switchTo(true, p, g); }};
}

Command offCommand() {
    return {"off", "Switches the controller off, as the main window's \"Off\" button does.",
            "zorl -p com1 off", [](QCommandLineParser&) {},
            [](const QCommandLineParser& p, const Globals& g) { return switchTo(false, p, g); }};
}

} // namespace Cli
