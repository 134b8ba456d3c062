/*
 * Serves request lines on a local socket. The server's thread accepts peers of this user, cuts
 * each client's bytes into lines and queues them. A thread per client answers the lines in turn
 * and posts each reply back to be written. A handler's library call goes the other way: the
 * client's thread posts a transaction to the server's thread, which submits it to the engine, and
 * then sleeps on the shared state until the transaction has run or been dropped. ClientState's
 * mutex guards the queue, the stop flag and every Call's fields.
 */
#include "line/lineserver.h"

#include "line/localsocket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace line {

namespace {

// What a client's object (on the server's thread) and the client's own
// thread share.
struct ClientState {
    // Guards lines, stop and the fields of each Call made with this state.
    std::mutex mutex;
    // Woken when a line is queued, when a call ends and when stop is set; the client's thread and
    // run() both wait on it.
    std::condition_variable wake;
    std::deque<QByteArray> lines;
    // Set once, by the ServerClient's destructor; after that nothing new is queued or submitted.
    bool stop = false;
};

// One transaction that the client's thread waits for.
struct Call {
    explicit Call(std::shared_ptr<ClientState> s) : state(std::move(s)) {}
    std::shared_ptr<ClientState> state;
    // Set on the server's thread, under the mutex, only while stop is clear.
    bool submitted = false;
    bool done = false;
    bool ran = false;

    // Only the first finish counts, so a call that ran and called finish(true) is not undone by
    // its CallEnd's later finish(false).
    void finish(bool ranIt) {
        std::lock_guard lock(state->mutex);
        if (done)
            return;
        done = true;
        ran = ranIt;
        state->wake.notify_all();
    }
};

// Goes with the last copy of a transaction: one dropped before it ran
// (cancelled, refused, the engine closed) still ends the wait.
struct CallEnd {
    explicit CallEnd(std::shared_ptr<Call> c) : call(std::move(c)) {}
    CallEnd(const CallEnd&) = delete;
    CallEnd& operator=(const CallEnd&) = delete;
    // Runs when the last copy of the transaction is destroyed, whether it ran or not.
    ~CallEnd() { call->finish(false); }
    std::shared_ptr<Call> call;
};

} // namespace

class ServerClient : public QObject {
  public:
    ServerClient(LineServer& server, QLocalSocket* socket, ClientId id);
    ~ServerClient() override;

    // On the server's thread.
    void submit(Transaction<int> t);
    void replied(const QByteArray& reply);

  private:
    LineServer& server_;
    QLocalSocket* socket_;
    ClientId id_;
    RequestLineReader reader_;
    std::shared_ptr<ClientState> state_ = std::make_shared<ClientState>();
    std::size_t pending_ = 0; // requests sent on to the client's thread, not yet answered
    // Keeps at most one queued readSome waiting.
    bool readScheduled_ = false;
    std::thread thread_;

    void readSome();
    void take(const RequestLineReader::Line& line);
    void send(const QByteArray& reply);
};

namespace {

class ClientLineImpl : public ClientLine {
  public:
    ClientLineImpl(std::shared_ptr<ClientState> state, ServerClient* client)
        : state_(std::move(state)), client_(client) {}

    bool run(const std::function<void(int32_t handle)>& call) override {
        auto c = std::make_shared<Call>(state_);
        {
            std::lock_guard lock(state_->mutex);
            // A stopped client gets false at once, and nothing is posted.
            if (state_->stop)
                return false;
        }
        // This thread waits until the call has run or is dropped, so the
        // call may use what lives on this thread's stack.
        Transaction<int> t = [c, end = std::make_shared<CallEnd>(c), &call](int32_t handle) {
            call(handle);
            c->finish(true);
            return 0;
        };
        ServerClient* client = client_;
        // The engine is reached from the server's thread, so the transaction travels there as a
        // queued call on the client object.
        QMetaObject::invokeMethod(
            client,
            [client, c, t = std::move(t)]() mutable {
                {
                    std::lock_guard lock(c->state->mutex);
                    // Stopped: the waiting thread may have gone on already.
                    if (c->state->stop)
                        return;
                    c->submitted = true;
                }
                client->submit(std::move(t));
            },
            Qt::QueuedConnection);
        std::unique_lock lock(state_->mutex);
        // Also ends when the client stopped before the queued call set submitted: that call checks
        // stop under this mutex and then never submits, so no finish would come.
        state_->wake.wait(lock, [&] { return c->done || (state_->stop && !c->submitted); });
        // False both when the transaction was dropped unrun and when the client stopped first.
        return c->done && c->ran;
    }

    bool stopped() const override {
        std::lock_guard lock(state_->mutex);
        return state_->stop;
    }

  private:
    std::shared_ptr<ClientState> state_;
    ServerClient* client_;
};

// The client's thread: answers its requests one after another.
void serveClient(const std::shared_ptr<ClientState>& state, ServerClient* client,
                 const HandlerFactory& factory) {
    ClientLineImpl line(state, client);
    // The handler is made on this thread and lives only as long as this function, as line does.
    const RequestHandler made = factory(line);
    // An exception from the handler becomes an error reply with code 1 and does not end the
    // thread.
    const RequestHandler handler = [&made](const QJsonObject& request) -> RequestResult {
        try {
            return made(request);
        } catch (const std::exception& e) {
            return RequestError{1, QString::fromUtf8(e.what())};
        }
    };
    while (true) {
        QByteArray request;
        {
            std::unique_lock lock(state->mutex);
            // Stop wins over queued lines: they are never answered.
            state->wake.wait(lock, [&] { return state->stop || !state->lines.empty(); });
            if (state->stop)
                return;
            request = std::move(state->lines.front());
            state->lines.pop_front();
        }
        const QByteArray reply = answerRequest(request, handler);
        // The reply goes back to the server's thread, which alone touches the socket and pending_.
        QMetaObject::invokeMethod(
            client, [client, reply] { client->replied(reply); }, Qt::QueuedConnection);
    }
}

} // namespace

// The server owns the client and the client owns its socket, so deleting a client closes its
// connection.
ServerClient::ServerClient(LineServer& server, QLocalSocket* socket, ClientId id)
    : QObject(&server), server_(server), socket_(socket), id_(id) {
    socket_->setParent(this);
    // Qt stops reading from the socket while this much waits unread, so a
    // client that floods us is held back by its own socket.
    socket_->setReadBufferSize(RequestLineReader::kLimit);
    connect(socket_, &QLocalSocket::readyRead, this, &ServerClient::readSome);
    // bytesWritten resumes a client that readSome held back behind a full reply backlog.
    connect(socket_, &QLocalSocket::bytesWritten, this, &ServerClient::readSome);
    connect(socket_, &QLocalSocket::disconnected, this, [this] { server_.remove(this); });
    // The thread starts last, once the members it uses are set; std::thread hands it its own copy
    // of the factory.
    thread_ = std::thread(serveClient, state_, this, server.factory_);
}

ServerClient::~ServerClient() {
    {
        std::lock_guard lock(state_->mutex);
        // Stop goes up before the engine cancels, so a dropped call's run() returns false, any
        // later run() returns at once, and serveClient leaves its loop.
        state_->stop = true;
        state_->lines.clear();
    }
    state_->wake.notify_all();
    // Waiting transactions are dropped; a running one finishes first.
    if (server_.engine_)
        server_.engine_->cancel(this);
    // Waits for the handler to return; a waiting run() is woken by its dropped call's CallEnd.
    thread_.join();
    // Takes this client off leaving_, so the server's destructor does not delete it again.
    server_.forget(this);
}

void ServerClient::readSome() {
    // Cleared first, so a pass that leaves bytes behind can queue the next one.
    readScheduled_ = false;
    // While more than kReplyBacklog bytes of replies wait unsent, nothing is read; bytesWritten
    // calls back here once the socket drains.
    if (socket_->bytesToWrite() > LineServer::kReplyBacklog)
        return;
    // One buffer at a time, so that a flood leaves the event loop to the windows.
    reader_.feed(socket_->read(RequestLineReader::kLimit));
    // A line without its end yet stays in reader_ for the next pass.
    while (reader_.hasLine())
        take(reader_.takeLine());
    if (socket_->bytesAvailable() > 0 && !readScheduled_) {
        readScheduled_ = true;
        QMetaObject::invokeMethod(this, &ServerClient::readSome, Qt::QueuedConnection);
    }
}

// Too-long and over-bound lines are answered here at once; they never reach the client's thread
// and do not count in pending_.
void ServerClient::take(const RequestLineReader::Line& line) {
    if (line.tooLong) {
        send(tooLongReply(RequestLineReader::kLimit));
        return;
    }
    // With kRequestBound 16, a 17th line while 16 are queued or being answered is refused.
    if (pending_ >= LineServer::kRequestBound) {
        send(refusedReply(line.text,
                          {1, QStringLiteral("too many requests waiting (at most %1); wait for "
                                             "the replies")
                                  .arg(LineServer::kRequestBound)}));
        return;
    }
    ++pending_;
    {
        std::lock_guard lock(state_->mutex);
        state_->lines.push_back(line.text);
    }
    state_->wake.notify_all();
}

void ServerClient::submit(Transaction<int> t) {
    // With the engine gone the transaction is dropped here, and its CallEnd ends the wait with
    // false. The int result is ignored; the waiting thread learns the outcome from its Call.
    if (server_.engine_)
        server_.engine_->client<int>(id_, this, std::move(t), [](int) {});
}

void ServerClient::replied(const QByteArray& reply) {
    // Each reply answers one line that take() counted.
    --pending_;
    send(reply);
}

void ServerClient::send(const QByteArray& reply) {
    // Adds the line end that answerRequest and the refusals leave off.
    socket_->write(reply + '\n');
}

LineServer::LineServer(LineEngine& engine, const QString& portName, HandlerFactory factory,
                       QObject* parent)
    : QObject(parent), engine_(&engine), factory_(std::move(factory)), path_(socketPath(portName)) {
    // A failed listen leaves error_ set and no accept handler.
    listen();
}

LineServer::~LineServer() {
    // Before the members go: the clients use the engine's pointer.
    for (ServerClient* c : std::exchange(clients_, {}))
        delete c;
    // Each delete runs forget(), which takes that client off leaving_, so this loop ends.
    while (!leaving_.empty())
        delete leaving_.back();
    if (server_ != nullptr)
        server_->close();
}

void LineServer::listen() {
    if (!privateFolder(socketFolder(), true, &error_))
        return;
    const QByteArray path = path_.toLocal8Bit();
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error_ = path_ + QStringLiteral(": not a socket");
            return;
        }
        // A socket that answers has a live server; one that refuses is left over.
        if (const int fd = connectSocket(path_); fd >= 0) {
            ::close(fd);
            error_ = path_ + QStringLiteral(": another program serves this port");
            return;
        }
        // Left behind by a monitor that has ended.
        ::unlink(path.constData());
    }
    server_ = new QLocalServer(this);
    if (!server_->listen(path_)) {
        error_ = path_ + QStringLiteral(": ") + server_->errorString();
        return;
    }
    // The folder keeps others out until then.
    if (::chmod(path.constData(), 0600) != 0) {
        server_->close();
        error_ = path_ + QStringLiteral(": cannot restrict the socket to its owner");
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &LineServer::accept);
}

void LineServer::accept() {
    // Takes every waiting connection, since one signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        ucred peer{};
        socklen_t size = sizeof peer;
        // A failed peer query is treated like a peer of another user.
        if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                         &peer, &size) != 0 ||
            peer.uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The refusal has a null id, as there is no request line. The socket deletes itself once
        // the disconnect is done, which waits for the reply to be written.
        if (clients_.size() >= static_cast<std::size_t>(kMaxClients)) {
            socket->write(
                refusedReply(
                    {}, {1, QStringLiteral("too many clients (at most %1)").arg(kMaxClients)}) +
                '\n');
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            continue;
        }
        // Ids count up from 1, one per accepted client.
        clients_.push_back(new ServerClient(*this, socket, nextId_++));
    }
}

void LineServer::remove(ServerClient* client) {
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    // A client already removed is left alone, so removal happens once.
    if (it == clients_.end())
        return;
    clients_.erase(it);
    leaving_.push_back(client);
    // Deleted from the event loop, not inside its socket's signal; leaving_ keeps it so that the
    // server's destructor can delete it if the server goes first.
    client->deleteLater();
}

void LineServer::forget(ServerClient* client) {
    leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), client), leaving_.end());
}

} // namespace line
