/*
 * Turns request lines into reply lines and a byte stream into bounded lines. answerRequest parses
 * a line, runs the handler and wraps either outcome as one compact JSON object; the refusal
 * helpers build the same error shape without a handler. RequestLineReader keeps a partial line
 * between feeds and a queue of finished lines for hasLine and takeLine.
 */
#include "line/requestline.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace line {

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray errorReply(const QJsonValue& id, const RequestError& error) {
    QJsonObject reply;
    // A missing id becomes null, so every error reply carries an id key.
    reply["id"] = id.isUndefined() ? QJsonValue() : id;
    reply["ok"] = false;
    reply["error"] = "zorl: " + error.text;
    reply["code"] = error.code;
    return compact(reply);
}

} // namespace

QByteArray answerRequest(const QByteArray& line, const RequestHandler& handler) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // The object of a document that is not an object is empty, so request["id"] is undefined there
    // and the error reply gets a null id.
    const QJsonObject request = doc.object();
    if (!doc.isObject())
        return errorReply(request["id"],
                          {2, "a request is one JSON object per line: " + error.errorString()});
    RequestResult result = handler(request);
    if (const auto* failed = std::get_if<RequestError>(&result))
        return errorReply(request["id"], *failed);
    // An id or ok set by the handler is overwritten below.
    QJsonObject reply = std::get<QJsonObject>(std::move(result));
    // Without an id in the request, a success has none either.
    reply["id"] = request["id"];
    reply["ok"] = true;
    return compact(reply);
}

QByteArray tooLongReply(qsizetype limit) {
    return errorReply(QJsonValue(),
                      {2, QStringLiteral("a request line is at most %1 bytes").arg(limit)});
}

QByteArray refusedReply(const QByteArray& line, const RequestError& error) {
    // A line that does not parse yields an empty object, and so a null id.
    return errorReply(QJsonDocument::fromJson(line).object()["id"], error);
}

void RequestLineReader::feed(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!skipping_) {
            // A line of exactly limit bytes still fits. With limit 4, "abc" then "de\nx" drops the
            // held bytes on "de", reports one too-long line, skips to the newline and holds "x".
            if (partial_.size() + piece.size() > limit_) {
                partial_.clear();
                skipping_ = true;
                lines_.push_back({QByteArray(), true});
            } else {
                partial_.append(piece);
            }
        }
        if (end < 0)
            return;
        // A skipped line ends here without a line of its own; an empty line becomes an empty text.
        if (!skipping_)
            lines_.push_back({std::exchange(partial_, QByteArray()), false});
        skipping_ = false;
        bytes = bytes.sliced(end + 1);
    }
}

void RequestLineReader::finish() {
    // Bytes of a line being skipped are not reported again.
    if (!skipping_ && !partial_.isEmpty())
        lines_.push_back({std::exchange(partial_, QByteArray()), false});
    skipping_ = false;
}

RequestLineReader::Line RequestLineReader::takeLine() {
    // Needs hasLine() first.
    Line line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

} // namespace line
