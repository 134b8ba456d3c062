/*
 * Speaks a line-based JSON protocol to a monitor over a local socket. Each request gets a fresh id
 * and is sent whole as one compact line. The reply is cut from a buffer that keeps any bytes past
 * the first newline for the next call. A closed socket or a reply with the wrong id ends the tool
 * through lost().
 */
#include "cli/attach.h"

#include "cli/tool.h"
#include "line/localsocket.h"

#include <QJsonDocument>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Cli {

std::unique_ptr<Attachment> Attachment::to(const QString& port) {
    const int fd = line::connectSocket(line::socketPath(port));
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<Attachment>(new Attachment(fd, port));
}

Attachment::~Attachment() {
    ::close(fd_);
}

void Attachment::lost() {
    lineFailed(port_ + ": the monitor that serves the port has closed the connection");
}

QJsonObject Attachment::request(const QJsonObject& request) {
    QJsonObject sent = request;
    const int id = nextId_++;
    sent["id"] = id;
    const QByteArray line = QJsonDocument(sent).toJson(QJsonDocument::Compact) + '\n';
    for (qsizetype done = 0; done < line.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; send may write
        // only part, so the loop resumes at done.
        const ssize_t n = ::send(fd_, line.constData() + done,
                                 static_cast<size_t>(line.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            lost();
        done += n;
    }
    // Replies come in the order asked, one at a time.
    qsizetype end = -1;
    while ((end = pending_.indexOf('\n')) < 0) {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            lost();
        pending_.append(buffer, n);
    }
    QJsonObject reply = QJsonDocument::fromJson(pending_.left(end)).object();
    pending_.remove(0, end + 1);
    // A different id means request and reply are out of step, which is treated as a lost
    // connection.
    if (reply["id"].toInt(-1) != id)
        lost();
    if (!reply["ok"].toBool()) {
        QString text = reply["error"].toString();
        // Drops the monitor's prefix; the exit code falls back to LineFailed when the reply
        // carries none.
        if (text.startsWith(QStringLiteral("zorl: ")))
            text.remove(0, 6);
        throw Failure(reply["code"].toInt(LineFailed), text);
    }
    reply.remove("id");
    reply.remove("ok");
    return reply;
}

} // namespace Cli
