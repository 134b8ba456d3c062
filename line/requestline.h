#pragma once

// Request lines of `zorl serve` and of the engine's local clients: one JSON
// object per line in, one JSON reply per line out.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <deque>
#include <functional>
#include <variant>

namespace line {

// A request that failed: its message (without "zorl: ") and the exit code
// the command would have ended with.
struct RequestError {
    int code = 2;
    QString text;
};

using RequestResult = std::variant<QJsonObject, RequestError>;
using RequestHandler = std::function<RequestResult(const QJsonObject& request)>;

// Parses one request line, hands the object to handler and returns the reply
// (without the line end): the handler's object with "id" and "ok": true, or
// "ok": false with "error", "code" and "id" (null when the request had none).
QByteArray answerRequest(const QByteArray& line, const RequestHandler& handler);

// The reply to a line longer than a reader takes.
QByteArray tooLongReply(qsizetype limit);

// An error reply to a line that is not answered, with the line's id if it
// has one.
QByteArray refusedReply(const QByteArray& line, const RequestError& error);

// Cuts a byte stream into lines of at most limit bytes (the line end not
// counted). A longer line is dropped as it comes, so the reader never holds
// more than limit bytes, and is reported once, as a line of its own.
class RequestLineReader {
  public:
    static constexpr qsizetype kLimit = 64 * 1024;
    explicit RequestLineReader(qsizetype limit = kLimit) : limit_(limit) {}

    void feed(QByteArrayView bytes);
    // The stream has ended: what is held becomes the last line.
    void finish();

    struct Line {
        QByteArray text; // without the line end
        bool tooLong = false;
    };
    bool hasLine() const { return !lines_.empty(); }
    Line takeLine();
    qsizetype held() const { return partial_.size(); }

  private:
    qsizetype limit_;
    QByteArray partial_;
    bool skipping_ = false;
    std::deque<Line> lines_;
};

} // namespace line
