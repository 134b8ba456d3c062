/*
 * Starts the monitor. Help and version are answered first on a bare core application; then the GUI
 * application parses the same options again. It checks --step and --poll, builds the program's
 * forms, and runs either recording windows for the given graph files or the main window. Line
 * sharing is added when --serve or engineering mode asks for it.
 */
#include "connectionmonitor.h"
#include "linesharing.h"
#include "programforms.h"
#include "tmainform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The program's options, on a parser of its own for each pass.
struct Options {
    // Help and version are declared first, so they are initialised, and added to the parser,
    // before the constructor body adds the rest.
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption step{
        QStringLiteral("step"),
        QStringLiteral("Send N request bytes before reading their replies (1 to 100, default 1). "
                       "Helps through USB serial adapters; a controller that cannot take "
                       "bytes back to back needs 1."),
        QStringLiteral("N")};
    QCommandLineOption engineering{
        QStringLiteral("engineering"),
        QStringLiteral("Engineering mode: build and change projects in the program itself "
                       "(new project, adding windows, the variable lists).")};
    QCommandLineOption poll{
        QStringLiteral("poll"),
        QStringLiteral("Engineering mode: the poll tick that reads the value and trend windows, "
                       "in milliseconds (10 to 1000, default 100)."),
        QStringLiteral("MS")};
    QCommandLineOption serve{
        QStringLiteral("serve"),
        QStringLiteral("Share the serial line with scripts: while a port is open, serve it on a "
                       "socket of this user's, for zorl and its Python package. On in "
                       "engineering mode.")};

    explicit Options(QCommandLineParser& parser)
        : help(parser.addHelpOption()), version(parser.addVersionOption()) {
        parser.addOption(step);
        parser.addOption(engineering);
        parser.addOption(poll);
        parser.addOption(serve);
        parser.addPositionalArgument(
            QStringLiteral("files"),
            QStringLiteral("Graph data files (.gda) to open, each in a recording window of its "
                           "own."),
            QStringLiteral("[FILE.gda...]"));
    }
};

bool asksForHelpOrVersion(int argc, char* argv[]) {
    // Matches whole arguments only, so "--help=x" or combined short flags such as "-hv" do not
    // count here.
    for (int i = 1; i < argc; ++i) {
        for (const char* name : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], name) == 0)
                return true;
    }
    return false;
}

// Help and version need no display: they are answered before the windowing
// system starts, which would abort the program without one. Ends the process
// when it answers.
void answerHelpOrVersion(int argc, char* argv[]) {
    if (!asksForHelpOrVersion(argc, argv))
        return;
    // A QCoreApplication needs no display, so this pass works without one.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORL_VERSION));
    QCommandLineParser parser;
    const Options options(parser);
    // Options of the windowing system ("-platform") are unknown here; the
    // second pass judges them.
    (void)parser.parse(QCoreApplication::arguments());
    if (parser.isSet(options.help))
        parser.showHelp(0);
    if (parser.isSet(options.version))
        parser.showVersion();
}

} // namespace

int main(int argc, char* argv[]) {
    answerHelpOrVersion(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZORL_VERSION));
    QCommandLineParser parser;
    const Options options(parser);
    // Unknown options end the program here with an error.
    parser.process(app);
    if (parser.isSet(options.step)) {
        // The library reads it whenever it opens a port, and none is open yet.
        bool ok = false;
        const int n = parser.value(options.step).toInt(&ok);
        // For example, "--step 0", "--step 101" or "--step x" end the program with status 1 before
        // any window opens.
        if (!ok || n < 1 || n > 100) {
            std::fputs("zorl_mon: --step takes a whole number from 1 to 100\n", stderr);
            return 1;
        }
        // Passed to the library through the environment as decimal text.
        qputenv("KESTRO_STEP", QByteArray::number(n));
    }
    int pollMs = 0;
    if (parser.isSet(options.poll)) {
        bool ok = false;
        pollMs = parser.value(options.poll).toInt(&ok);
        // --poll is refused without --engineering even when its value is in range.
        if (!ok || pollMs < 10 || pollMs > 1000 || !parser.isSet(options.engineering)) {
            std::fputs(
                "zorl_mon: --poll takes a whole number from 10 to 1000, with --engineering\n",
                stderr);
            return 1;
        }
    }
    ProgramForms forms(parser.isSet(options.engineering));
    // pollMs stays 0 without --poll, so Timer2 keeps its 100 ms interval.
    if (pollMs)
        forms.mainform().monitor().timer2()->setInterval(pollMs);
    // Graph data files alone: their recording windows, without the main window.
    if (!parser.positionalArguments().isEmpty())
        return forms.runRecordings(parser.positionalArguments());
    // Declared after forms, so it is destroyed first, while the main form it refers to still
    // exists.
    std::unique_ptr<LineSharing> sharing;
    // Engineering mode turns sharing on by itself, as the --serve help text says.
    if (parser.isSet(options.serve) || parser.isSet(options.engineering))
        sharing = std::make_unique<LineSharing>(forms.mainform());
    return forms.run();
}
