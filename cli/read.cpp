/*
 * Reads each named variable once and prints it. Also supplies the representation options (--as,
 * --norm, --raw) and typesFor, which the log command uses too. Each name is resolved through the
 * session, and each variable gets a value type from the global options and the parsed choice. The
 * output is then one JSON object per reading, "name = value unit", a bare value, or
 * NAME<TAB>value.
 */
#include "cli/commands.h"

namespace Cli {

void addRepresentationOptions(QCommandLineParser& parser) {
    // Because the default "D" is given here, parser.value("as") returns "D" even when --as is
    // absent.
    parser.addOption({"as",
                      "Description type: D signed, U unsigned, $ hexadecimal, # bits, F fraction "
                      "of 32768, N fraction times the scaling value, G float. Default: the "
                      "variable's entry in the project's units.txt, else D.",
                      "TYPE", "D"});
    parser.addOption({"norm", "Scaling value for N (default: the variable list's).", "X"});
    parser.addOption({"raw", "Raw words (D, or --as), not the units of units.txt."});
}

std::vector<ValueType> typesFor(const Globals& globals, const std::vector<Variable>& variables,
                                const TypeChoice& choice) {
    // types[i] belongs to variables[i]; callers index both vectors with the same i.
    std::vector<ValueType> types;
    for (const Variable& v : variables)
        types.push_back(typeFor(globals, v.name, choice));
    return types;
}

namespace {

int run(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        usage("read needs a variable");
    const TypeChoice choice = typeChoice(parser);
    Session session(globals);
    std::vector<Variable> variables;
    for (const QString& name : names)
        variables.push_back(session.resolve(name));
    const std::vector<ValueType> types = typesFor(globals, variables, choice);
    // In units every line names its variable and unit.
    const bool units = anyUnits(types);
    for (size_t i = 0; i < variables.size(); ++i) {
        const Reading r = session.read(variables[i], types[i]);
        if (globals.json)
            printJson(toJson(r));
        else if (units)
            printLine(r.variable.name + " = " + withUnit(r.text, r.unit));
        else if (names.size() == 1)
            printLine(r.text);
        else
            printLine(r.variable.name + '\t' + r.text);
    }
    return Success;
}

} // namespace

Command readCommand() {
    return {"read",
            "Reads variables: a name from the project's variable list, additional variable "
            "list or register list, or an address (0x0140, $140, 320). Prints the value of "
            "one variable, or a NAME<TAB>VALUE line for each of several.",
            "zorl -P demo/project read n_ist n_soll --as N",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addPositionalArgument("VAR", "Variable name or address.", "VAR...");
            },
            run};
}

} // namespace Cli
