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
    const auto rep = valueType(parser.value("as"), parser.value("norm"));
    const int interval = intOption(parser, "interval", 1000, 1, 3600000);
    std::optional<double> duration;
    if (parser.isSet("duration")) {
        duration = numberOption(parser, "duration", 0);
        if (*duration <= 0)
            usage("--duration takes a positive number of seconds");
    }
    installStopHandler();
    Session session(globals);
    Sampler sampler(session, resolveAll(session, names), rep);
    std::unique_ptr<TrendLog::Writer> writer;
    try {
        writer = std::make_unique<TrendLog::Writer>(parser.value("out"), names);
    } catch (const ZorlError& e) {
        usage(e.text());
    }
    const bool progress = isatty(STDERR_FILENO) == 1;
    try {
        sampler.run(interval, std::nullopt, duration, [&](const Sampler::Tick& tick) {
            QStringList fields;
            for (const auto& r : tick.readings)
                fields << (r ? r->text : QString());
            writer->append(tick.seconds, tick.time, fields);
            // The writer flushes within a second of rows; slower rows go out at once.
            if (interval >= 1000)
                writer->flush();
            if (progress)
                std::fprintf(stderr, "\r%lld rows, %s s", static_cast<long long>(writer->rows()),
                             qPrintable(QString::number(tick.seconds, 'f', 0)));
        });
        writer->close();
    } catch (const ZorlError& e) {
        // The file keeps every whole row written so far.
        if (progress)
            std::fputc('\n', stderr);
        usage(e.text());
    }
    if (progress)
        std::fputc('\n', stderr);
    if (globals.json)
        printJson({{"out", writer->path()}, {"rows", static_cast<double>(writer->rows())}});
    return sampler.result();
}

} // namespace

Command logCommand() {
    return {"log",
            "Logs the variables to a CSV file as the trend windows do (time_s,time,<names>), "
            "flushed every second, until Ctrl-C or --duration. A failed read leaves its field "
            "empty.",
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
