/*
 * Implements the serve command. It reads stdin line by line, hands each line as one request to a
 * single Requests object, and prints one reply line for each. Because one Requests answers every
 * line, the open port, the catalog read in the connect phase and an armed recording carry over
 * from one line to the next.
 */
#include "cli/commands.h"
#include "cli/requests.h"
#include "line/requestline.h"

#include <cstdio>
#include <string>

namespace Cli {

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    if (!parser.positionalArguments().isEmpty())
        usage("serve takes no arguments");
    Requests server(globals);
    std::string pending;
    char buffer[4096];
    // fgets stops at a newline or after 4095 characters. A longer line arrives in pieces that
    // collect in pending until its newline comes.
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        pending += buffer;
        // At the end of input, a last line without a newline is still answered rather than
        // dropped.
        if (pending.empty() || pending.back() != '\n')
            if (!std::feof(stdin))
                continue;
        const QByteArray reply =
            line::answerRequest(QByteArray::fromStdString(pending),
                                [&](const QJsonObject& request) { return server.answer(request); });
        // Cleared only after a whole line has been answered, ready for the next one.
        pending.clear();
        printLine(QString::fromUtf8(reply));
    }
    return Success;
}

} // namespace

Command serveCommand() {
    return {
        "serve",
        "Answers JSON requests, one per line on stdin, with one JSON reply per line on "
        "stdout, keeping the port open between them. Ops: version, info, read, write, on, "
        "off, record, step, arm and wait (a recording around a stimulus of the script's "
        "own), measure, spectrum, fit, load (a graph data file as JSON), export (a graph data file "
        "to .gda or .csv), resolve (a name's address and scaling); the fields are the "
        "options of the commands, and \"project\" names the project folder for names from "
        "then on. A failed request gets \"ok\": false, the message and the exit code. A "
        "monitor that serves its port answers the same requests on its socket.",
        "echo '{\"id\":1,\"op\":\"read\",\"var\":\"n_ist\",\"as\":\"N\"}' | zorl -P "
        "demo/project serve",
        [](QCommandLineParser&) {}, run};
}

} // namespace Cli
