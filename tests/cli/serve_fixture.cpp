// A stand-in for a monitor that serves its port: an engine on the device,
// served on its socket with the requests of zorl serve, names from the
// project folder. Prints the socket's path once it listens, and ends when
// its stdin closes.
//
//   zorl_serve_fixture DEVICE PROJECT

#include "cli/requests.h"
#include "line/lineengine.h"
#include "line/lineserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorl_serve_fixture DEVICE PROJECT\n");
        return 2;
    }
    Cli::Globals globals;
    globals.port = QString::fromLocal8Bit(argv[1]);
    Cli::useProject(globals, QString::fromLocal8Bit(argv[2]));
    line::LineEngine engine(QByteArray(argv[1]), globals.baud);
    if (engine.openResult() < 1) {
        std::fprintf(stderr, "zorl_serve_fixture: %s cannot be opened\n", argv[1]);
        return 1;
    }
    line::LineServer server(engine, globals.port, Cli::socketRequests(globals));
    if (!server.listening()) {
        std::fprintf(stderr, "zorl_serve_fixture: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.path()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
