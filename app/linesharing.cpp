#include "app/linesharing.h"

#include "app/connectionmonitor.h"
#include "app/tmainform.h"
#include "cli/requests.h"
#include "line/lineserver.h"

#include <cstdio>

LineSharing::LineSharing(Tmainform& form, QObject* parent) : QObject(parent), form_(form) {
    ConnectionMonitor& monitor = form_.monitor();
    connect(&monitor, &ConnectionMonitor::lineOpened, this, &LineSharing::opened);
    connect(&monitor, &ConnectionMonitor::lineClosed, this, [this] { server_.reset(); });
    if (monitor.engine() != nullptr)
        opened();
}

LineSharing::~LineSharing() = default;

void LineSharing::opened() {
    server_.reset();
    ConnectionMonitor& monitor = form_.monitor();
    if (monitor.engine() == nullptr)
        return;
    // Names as the monitor's project gives them, unless a client names its own.
    Cli::Globals globals;
    globals.port = monitor.portName();
    globals.baud = monitor.baudRate();
    globals.project = form_.projectFolder();
    globals.spezFile = form_.spezFileName();
    server_ = std::make_unique<line::LineServer>(*monitor.engine(), globals.port,
                                                 Cli::socketRequests(globals));
    if (!server_->listening()) {
        // The monitor works on without sharing; a script that tries is told
        // the port is held.
        std::fprintf(stderr, "zorl_mon: %s; scripts cannot share the line\n",
                     qPrintable(server_->errorText()));
        server_.reset();
    }
}
