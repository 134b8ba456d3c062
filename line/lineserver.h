#pragma once

// Serves an engine's line on a local socket (see socketPath()), so that
// scripts share the port with the monitor that holds it. The requests and
// replies are those of `zorl serve`: one JSON object per line each way.
//
// Each client gets a thread of its own on which its requests are answered
// one after another, in the order sent. A request's library calls run as
// transactions of that client on the engine, so they take turns with the
// monitor's and never interleave with them; the client's thread waits for
// each one. A long request (a recording) is several transactions, so the
// monitor's ticks go on between them.
//
// Only this user can connect: the folder is 0700, the socket 0600, and a
// peer of another user id is dropped. A client may have kRequestBound
// requests waiting; a line beyond that, a line longer than 64 kB, and a
// line that is not a request get an error reply. A client that does not
// read its replies is not read from until it does.

#include "line/lineengine.h"
#include "line/requestline.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;

namespace line {

// The line as a request handler on a client's thread sees it.
class ClientLine {
  public:
    virtual ~ClientLine() = default;
    // Runs call with the port's handle as one transaction, and waits for it.
    // False when it did not run: the client has gone or the line is closed.
    virtual bool run(const std::function<void(int32_t handle)>& call) = 0;
    // The client has gone: a request still being answered should end.
    virtual bool stopped() const = 0;
};

// Makes the request handler of a new client; the handler runs on the
// client's thread, and line lives as long as it.
using HandlerFactory = std::function<RequestHandler(ClientLine& line)>;

class ServerClient;

class LineServer : public QObject {
    Q_OBJECT
  public:
    static constexpr std::size_t kRequestBound = 16;
    static constexpr int kMaxClients = 8;
    // A client's replies not yet taken, beyond which it is not read from.
    static constexpr qint64 kReplyBacklog = 1024 * 1024;

    // Listens at once; see listening().
    LineServer(LineEngine& engine, const QString& portName, HandlerFactory factory,
               QObject* parent = nullptr);
    // Ends the clients (waiting for a transaction that runs) and removes the socket.
    ~LineServer() override;

    bool listening() const { return error_.isEmpty(); }
    // Why it does not listen.
    QString errorText() const { return error_; }
    QString path() const { return path_; }
    int clients() const { return static_cast<int>(clients_.size()); }

  private:
    friend class ServerClient;
    QPointer<LineEngine> engine_;
    HandlerFactory factory_;
    QString path_;
    QString error_;
    QLocalServer* server_ = nullptr;
    std::vector<ServerClient*> clients_;
    std::vector<ServerClient*> leaving_; // disconnected, deleted later
    ClientId nextId_ = 1;

    void listen();
    void accept();
    void remove(ServerClient* client);
    void forget(ServerClient* client);
};

} // namespace line
