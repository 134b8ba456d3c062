#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace Cli {

// A connection to the socket of a monitor that serves the port: requests go
// there, as `zorl serve` takes them, instead of library calls.
class Attachment {
  public:
    // Connected when the port's socket exists and answers, else nothing.
    static std::unique_ptr<Attachment> to(const QString& port);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Sends one request and returns its reply without "id" and "ok"; a
    // request that failed throws its message and exit code.
    QJsonObject request(const QJsonObject& request);

  private:
    Attachment(int fd, QString port) : fd_(fd), port_(std::move(port)) {}
    int fd_;
    QString port_;
    QByteArray pending_;
    int nextId_ = 1;

    [[noreturn]] void lost();
};

} // namespace Cli
