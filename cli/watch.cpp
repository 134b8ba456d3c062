#include "cli/commands.h"
#include "cli/sampling.h"

#include <QJsonArray>

namespace Cli {

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        usage("watch needs a variable");
    const auto rep = valueType(parser.value("as"), parser.value("norm"));
    const int interval = intOption(parser, "interval", 1000, 1, 3600000);
    std::optional<long> count;
    if (parser.isSet("count"))
        count = intOption(parser, "count", 1, 1, 2147483647);
    installStopHandler();
    Session session(globals);
    Sampler sampler(session, resolveAll(session, names), rep);
    sampler.run(interval, count, std::nullopt, [&](const Sampler::Tick& tick) {
        if (globals.json) {
            QJsonArray values;
            for (const auto& r : tick.readings)
                values.append(r ? toJson(*r)["value"] : QJsonValue());
            printJson({{"time_s", tick.seconds},
                       {"time", tick.time.toString(Qt::ISODateWithMs)},
                       {"values", values}});
            return;
        }
        QStringList fields;
        for (const auto& r : tick.readings)
            fields << (r ? r->text : QString());
        printLine(fields.join(u'\t'));
    });
    return sampler.result();
}

} // namespace

Command watchCommand() {
    return {"watch",
            "Reads the variables once per interval and prints a line per tick: their values "
            "separated by TABs, empty for a read that failed. Runs until Ctrl-C or --count "
            "ticks.",
            "zorl -P demo/project watch n_ist i_ist_u --as N --interval 200",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addOption({"interval", "Milliseconds between ticks (default 1000).", "MS"});
                p.addOption({"count", "Stop after N ticks.", "N"});
                p.addPositionalArgument("VAR", "Variable name or address.", "VAR...");
            },
            run};
}

} // namespace Cli
