#include "cli/commands.h"

namespace Cli {

namespace {

int runWrite(const QCommandLineParser& parser, const Globals& globals) {
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        usage("write needs a variable and a value");
    const auto rep = valueType(parser.value("as"), parser.value("norm"));
    Session session(globals);
    const Reading r = session.write(session.resolve(args[0]), args[1], rep);
    if (globals.json)
        printJson(toJson(r));
    else
        printLine(r.text);
    return Success;
}

} // namespace

Command writeCommand() {
    return {"write",
            "Writes a value as the parameter window sends it, with '.' decimals, then reads "
            "it back and prints it. A value outside the type's range, or text that is not "
            "exactly a value of the type, is refused and nothing is written.",
            "zorl -P demo/project write n_soll 1500.5 --as N",
            [](QCommandLineParser& p) {
                addRepresentationOptions(p);
                p.addPositionalArgument("VAR", "Variable name or address.");
                p.addPositionalArgument("VALUE", "The value in the type's notation.");
            },
            runWrite};
}

} // namespace Cli
