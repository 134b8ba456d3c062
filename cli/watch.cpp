/*
 * Implements the watch command: the named variables are resolved and typed once, then a Sampler
 * reads them every interval and calls back once per tick. The callback prints either one JSON
 * object per tick, with its time and values, or one TAB-separated line of values. A read that
 * failed leaves a null or empty field in its place, so the columns stay aligned with the
 * variables. The stop handler is installed before the session opens, so Ctrl-C ends the loop at
 * its next check.
 */
#include "cli/commands.h"
#include "cli/sampling.h"

#include <QJsonArray>

namespace Cli {

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        usage("watch needs a variable");
    const TypeChoice choice = typeChoice(parser);
    // Limited to between 1 ms and one hour (3600000 ms).
    const int interval = intOption(parser, "interval", 1000, 1, 3600000);
    std::optional<long> count;
    // Without --count, count stays empty and the ticks go on until a stop is requested.
    if (parser.isSet("count"))
        count = intOption(parser, "count", 1, 1, 2147483647);
    installStopHandler();
    Session session(globals);
    std::vector<Variable> variables = resolveAll(session, names);
    std::vector<ValueType> types = typesFor(globals, variables, choice);
    const bool units = anyUnits(types);
    // Unit names in the same order as the variables, so the "units" array lines up index by index
    // with each tick's "values" array.
    QJsonArray unitNames;
    for (const ValueType& t : types)
        unitNames.append(t.unit);
    Sampler sampler(session, std::move(variables), types);
    sampler.run(interval, count, std::nullopt, [&](const Sampler::Tick& tick) {
        if (globals.json) {
            QJsonArray values;
            for (const auto& r : tick.readings)
                values.append(r ? toJson(*r)["value"] : QJsonValue());
            QJsonObject o{{"time_s", tick.seconds},
                          {"time", tick.time.toString(Qt::ISODateWithMs)},
                          {"values", values}};
            // Added only when at least one variable takes its type from units.txt.
            if (units)
                o["units"] = unitNames;
            printJson(o);
            return;
        }
        QStringList fields;
        for (const auto& r : tick.readings)
            fields << (r ? withUnit(r->text, r->unit) : QString());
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
