/*
 * Implements the write command: it resolves one variable, chooses its type from the options or the
 * project's units, and writes the value through the session, which reads it back. The reading is
 * printed as JSON, as a "name = value unit" line, or as bare text.
 */
#include "cli/commands.h"

namespace Cli {

namespace {

int runWrite(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList args = parser.positionalArguments();
    // Anything but exactly two arguments is a usage error, before the session is opened.
    if (args.size() != 2)
        usage("write needs a variable and a value");
    const TypeChoice choice = typeChoice(parser);
    Session session(globals);
    const Variable v = session.resolve(args[0]);
    // typeFor refuses a damaged units.txt line, and write refuses text it would not send exactly,
    // so in both cases nothing is written.
    const Reading r = session.write(v, args[1], typeFor(globals, v.name, choice));
    if (globals.json)
        printJson(toJson(r));
    else if (r.fromUnits)
        // What the controller now holds, in units, and the word sent.
        printLine(r.variable.name + " = " + withUnit(r.text, r.unit) +
                  (r.written ? " (wrote raw " + QString::number(*r.written) + ")" : QString()));
    else
        printLine(r.text);
    return Success;
}

} // namespace

Command writeCommand() {
    return {"write",
            "Writes a value as the parameter window sends it, with '.' decimals, then reads "
            "it back and prints it. A value outside the type's range, or text that is not "
            "exactly a value of the type, is refused and nothing is written. In the units of "
            "the project's units.txt it prints the value read back and the raw word.",
            "zorl -P demo/project write n_soll 1500.5 --as N",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addPositionalArgument("VAR", "Variable name or address.");
                p.addPositionalArgument("VALUE", "The value in the type's notation.");
            },
            runWrite};
}

} // namespace Cli
