/*
 * Parses the command line in two passes. A first QCommandLineParser takes the global options, help
 * and version, and picks the command by the first positional argument. A second parser, filled by
 * that command's option callback, then parses the global options given before the command together
 * with everything after it. Arguments that look like negative numbers are moved behind "--" so the
 * second parser keeps them as values. main catches a Failure thrown anywhere in this path and
 * turns it into a message on stderr and the program's exit code.
 */
#include "cli/commands.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <cstdio>

using namespace Cli;

namespace {

// This order is the order of the help's command list and of the search by name in runCommand.
std::vector<Command> allCommands() {
    return {infoCommand(), readCommand(),    writeCommand(), watchCommand(),
            logCommand(),  recordCommand(),  stepCommand(),  onCommand(),
            offCommand(),  measureCommand(), serveCommand()};
}

void print(const QString& text) {
    // Writes in the locale's 8-bit encoding to stdout with no newline of its own; callers end
    // their texts with one.
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Qt names the program by its path; the help names it "zorl" and the command.
QString usageLine(QString help, const QString& command) {
    // Only the first line is rewritten. For "Usage: /opt/zorl [options] VAR..." and command read,
    // everything before " [options]" becomes "Usage: zorl read", giving "Usage: zorl read
    // [options] VAR...". A first line without " [options]" stays as it is.
    const qsizetype end = help.indexOf(u'\n');
    QString first = help.left(end);
    const qsizetype options = first.indexOf(QStringLiteral(" [options]"));
    if (options >= 0)
        first =
            "Usage: zorl" + (command.isEmpty() ? QString() : " " + command) + first.mid(options);
    return first + help.mid(end);
}

// What each command does, in a few words, for the list of commands.
QString brief(const QString& name) {
    // Static, so the table is built once. A name missing from it gives an empty QString, and the
    // list then shows the name with no description.
    static const QHash<QString, QString> texts{
        {"info", "port, baud rate, plug code, on/off state"},
        {"read", "read variables"},
        {"write", "write a variable and read it back"},
        {"watch", "read variables once per interval"},
        {"log", "log variables to a CSV file"},
        {"record", "record three channels after a trigger"},
        {"step", "write a new value and record the response"},
        {"on", "switch the controller on"},
        {"off", "switch the controller off"},
        {"measure", "figures of a graph data file's channel"},
        {"serve", "JSON requests on stdin, replies on stdout"},
    };
    return texts.value(name);
}

QString commandList(const std::vector<Command>& commands) {
    QString text = "\nCommands:\n";
    // Each command takes two lines: the name padded to nine characters followed by its brief, then
    // its example indented on the next line.
    for (const Command& c : commands)
        text +=
            "  " + c.name.leftJustified(9) + brief(c.name) + "\n             " + c.example + "\n";
    text += "\n'zorl COMMAND --help' explains a command. Exit codes: 0 done, 1 the line or the "
            "controller failed, 2 a usage error or a damaged file.\n";
    return text;
}

int runCommand(const QStringList& arguments) {
    const std::vector<Command> commands = allCommands();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads, writes, logs and records the variables of a controller on a "
                       "serial line, as the zorl_mon monitor does."));
    // Everything after the command name becomes positional, so this first parser does not reject
    // the command's own options, which it does not know.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    addGlobalOptions(parser);
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({"v", "version"}, QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("See below."),
                                 QStringLiteral("COMMAND [arguments]"));
    if (!parser.parse(arguments))
        usage(parser.errorText());
    if (parser.isSet(version)) {
        print(QStringLiteral("zorl " ZORL_VERSION "\n"));
        return Success;
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(help)) {
        print(usageLine(parser.helpText(), QString()) + commandList(commands));
        return Success;
    }
    if (rest.isEmpty())
        usage(QStringLiteral("no command given (see zorl --help)"));
    const QString name = rest.first();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [&](const Command& c) { return c.name == name; });
    if (it == commands.end())
        usage("unknown command '" + name + "' (see zorl --help)");

    // The command's own options; the global ones may follow the command too.
    QCommandLineParser command;
    command.setApplicationDescription(it->summary + "\n\nExample:\n  " + it->example);
    addGlobalOptions(command);
    command.addOption(help);
    it->options(command);
    // Keeps the program path first, with " <name>" appended, so the second parser's help and error
    // texts name the command. For "zorl -p com1 write speed -5", rest is [write, speed, -5], and
    // mid(1, 6 - 3 - 1) takes "-p com1" as the global options given before the command.
    QStringList commandArguments = arguments.mid(0, 1);
    commandArguments.first() += " " + name;
    // The global options given before the command, then the command's arguments.
    commandArguments << arguments.mid(1, arguments.size() - rest.size() - 1) << rest.mid(1);
    // A negative number is a value, not an option ("write speed -5"): such
    // arguments go after "--", unless they follow an option as its value.
    static const QRegularExpression negative(QStringLiteral("^-\\.?[0-9]"));
    QStringList values;
    // Walking backwards lets takeAt remove items without shifting the indices still to visit, and
    // prepend keeps the moved values in their order. Index 0, the program path, is never checked.
    // The example above ends as "zorl write -p com1 speed -- -5".
    for (qsizetype i = commandArguments.size() - 1; i >= 1; --i) {
        // Matches "-" followed by a digit, or by "." and a digit, as in "-5" or "-.5", but not
        // "-p" or "--out". An argument that directly follows one starting with "-" stays in place
        // as that option's value.
        if (negative.match(commandArguments[i]).hasMatch() &&
            !commandArguments[i - 1].startsWith(u'-'))
            values.prepend(commandArguments.takeAt(i));
    }
    if (!values.isEmpty())
        commandArguments << QStringLiteral("--") << values;
    if (!command.parse(commandArguments))
        usage(name + ": " + command.errorText());
    if (command.isSet(help)) {
        print(usageLine(command.helpText(), name));
        return Success;
    }
    // The global options are read from this second parser, which holds both those given before the
    // command and those given after it.
    return it->run(command, globals(command));
}

} // namespace

int main(int argc, char* argv[]) {
    // File names keep their bytes, which the arguments as text may not.
    keepArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORL_VERSION));
    try {
        // The Failure's text goes to stderr after "zorl: ", and its code becomes the exit status.
        return runCommand(QCoreApplication::arguments());
    } catch (const Failure& f) {
        std::fprintf(stderr, "zorl: %s\n", f.what());
        return f.code();
    }
}
