#include "cli/commands.h"
#include "cli/sampling.h"
#include "common/zorlerror.h"
#include "trend/trendlog.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Cli {

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        usage("log needs a variable");
    if (!parser.isSet("out"))
        usage("log needs --out FILE.csv");
    const TypeChoice choice = typeChoice(parser);
    const int interval = intOption(parser, "interval", 1000, 1, 3600000);
    std::optional<double> duration;
    if (parser.isSet("duration")) {
        duration = numberOption(parser, "duration", 0);
        if (*duration <= 0)
            usage("--duration takes a positive number of seconds");
    }
    installStopHandler();
    // Everything that can refuse the run comes before the file is replaced.
    Session session(globals);
    std::vector<Variable> variables = resolveAll(session, names);
    const std::vector<ValueType> types = typesFor(globals, variables, choice);
    QStringList columns;
    for (size_t i = 0; i < variables.size(); ++i) {
        checkReadable(variables[i], types[i]);
        // The unit goes into the header: "n_ist [rpm]".
        columns << (types[i].fromUnits ? globals.units.label(variables[i].name)
                                       : variables[i].name);
    }
    Sampler sampler(session, std::move(variables), types);
    const FileName outName = optionFileName(parser, "out");
    const OpenedFile out(outName);
    std::unique_ptr<TrendLog::Writer> writer;
    try {
        writer = std::make_unique<TrendLog::Writer>(out.path(), columns);
    } catch (const ZorlError& e) {
        usage(out.message(e.text()));
    }
    const bool progress = isatty(STDERR_FILENO) == 1;
    try {
        sampler.run(
            interval, std::nullopt, duration,
            [&](const Sampler::Tick& tick) {
                QStringList fields;
                for (const auto& r : tick.readings) {
                    // Hexadecimal and bit words go into the file as the trend
                    // windows write them, as numbers: a bare "1234" could not
                    // be told from a decimal.
                    const bool asNumber = r && (r->letter == "$" || r->letter == "#");
                    fields << (!r         ? QString()
                               : asNumber ? QString::number(static_cast<qint64>(r->raw) & 0xFFFF)
                                          : r->text);
                }
                writer->append(tick.seconds, tick.time, fields);
                // Slow rows go out at once; faster ones at least once a second.
                if (interval >= 1000)
                    writer->flush();
                if (progress)
                    std::fprintf(stderr, "\r%lld rows, %s s",
                                 static_cast<long long>(writer->rows()),
                                 qPrintable(QString::number(tick.seconds, 'f', 0)));
            },
            [&] { writer->flushIfDue(); });
        writer->flush();
        writer->close();
    } catch (const ZorlError& e) {
        // A full disk or a removed folder: the file keeps every whole row
        // written so far, and the run has failed.
        if (progress)
            std::fputc('\n', stderr);
        throw Failure(LineFailed, out.message(e.text()));
    }
    if (progress)
        std::fputc('\n', stderr);
    if (globals.json)
        printJson({{"out", outName.shown}, {"rows", static_cast<double>(writer->rows())}});
    return sampler.result();
}

} // namespace

Command logCommand() {
    return {"log",
            "Logs the variables to a CSV file as the trend windows do (time_s,time,<names>), "
            "flushed every second, until Ctrl-C (or SIGTERM, SIGHUP) or --duration. A failed "
            "read leaves its field empty; a failed write ends the run with exit code 1.",
            "zorl -P demo/project log n_ist n_soll --as N --interval 100 --duration 3600 --out "
            "night.csv",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addOption({"out", "The CSV file to write (replaced).", "FILE.csv"});
                p.addOption({"interval", "Milliseconds between rows (default 1000).", "MS"});
                p.addOption({"duration", "Stop after S seconds.", "S"});
                p.addPositionalArgument("VAR", "Variable name or address.", "VAR...");
            },
            run};
}

} // namespace Cli
