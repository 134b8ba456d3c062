#pragma once

#include "cli/tool.h"
#include "line/lineserver.h"
#include "line/requestline.h"

#include <QJsonObject>
#include <memory>

namespace Cli {

// Answers the JSON requests of `zorl serve` and of a monitor's socket, one
// at a time, keeping the line and what the connect phase read between them.
//
// Besides the fields of each op, any request may name a "project" folder
// for its names. "resolve" gives the address of a name ("channel": true
// resolves it as a recording channel) and its scaling.
class Requests {
  public:
    // The port of globals, opened with the first request that needs it.
    explicit Requests(const Globals& globals);
    // An engine's line, each library call one transaction.
    Requests(const Globals& globals, line::ClientLine& line);
    ~Requests();

    line::RequestResult answer(const QJsonObject& request);

  private:
    Globals globals_;
    line::ClientLine* line_ = nullptr;
    std::unique_ptr<Session> session_;
    struct Armed; // a recording armed, waiting for "wait"
    std::unique_ptr<Armed> armed_;

    QJsonObject handle(const QJsonObject& request);
    Session& session();
};

// The requests of a monitor's socket: each client gets a session of its own
// on the engine's line, with the port and the project folder of globals.
line::HandlerFactory socketRequests(const Globals& globals);

} // namespace Cli
