#include "connectionmonitor.h"
#include "programforms.h"
#include "tmainform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZORL_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption step(
        QStringLiteral("step"),
        QStringLiteral("Send N request bytes before reading their replies (1 to 100, default 1). "
                       "Helps through USB serial adapters; a controller that cannot take "
                       "bytes back to back needs 1."),
        QStringLiteral("N"));
    parser.addOption(step);
    const QCommandLineOption engineering(
        QStringLiteral("engineering"),
        QStringLiteral("Engineering mode: build and change projects in the program itself "
                       "(new project, adding windows, the variable lists)."));
    parser.addOption(engineering);
    const QCommandLineOption poll(
        QStringLiteral("poll"),
        QStringLiteral("Engineering mode: the poll tick that reads the value and trend windows, "
                       "in milliseconds (10 to 1000, default 100)."),
        QStringLiteral("MS"));
    parser.addOption(poll);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Graph data files (.gda) to open, each in a recording window of its own."),
        QStringLiteral("[FILE.gda...]"));
    parser.process(app);
    if (parser.isSet(step)) {
        // The library reads it whenever it opens a port, and none is open yet.
        bool ok = false;
        const int n = parser.value(step).toInt(&ok);
        if (!ok || n < 1 || n > 100) {
            std::fputs("zorl_mon: --step takes a whole number from 1 to 100\n", stderr);
            return 1;
        }
        qputenv("KESTRO_STEP", QByteArray::number(n));
    }
    int pollMs = 0;
    if (parser.isSet(poll)) {
        bool ok = false;
        pollMs = parser.value(poll).toInt(&ok);
        if (!ok || pollMs < 10 || pollMs > 1000 || !parser.isSet(engineering)) {
            std::fputs(
                "zorl_mon: --poll takes a whole number from 10 to 1000, with --engineering\n",
                stderr);
            return 1;
        }
    }
    ProgramForms forms(parser.isSet(engineering));
    if (pollMs)
        forms.mainform().monitor().timer2()->setInterval(pollMs);
    // After the main window, so that the recordings come up in front of it.
    QTimer::singleShot(0, &app, [&] { forms.openRecordings(parser.positionalArguments()); });
    return forms.run();
}
