// Request lines of local clients: any bytes, in any pieces, give one reply
// line per request line, each a JSON object saying whether it went well, and
// the reader never holds more than its limit.

#include "fuzzcheck.h"
#include "line/requestline.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kLimit = 512;

// Answers like a server would: an error for requests without an op, else the op.
line::RequestResult handle(const QJsonObject& request) {
    const QString op = request["op"].toString();
    if (op.isEmpty())
        return line::RequestError{2, QStringLiteral("no op")};
    return QJsonObject{{"op", op}};
}

void checkReply(const QByteArray& reply) {
    FUZZ_CHECK(!reply.contains('\n'));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    FUZZ_CHECK(doc.isObject());
    const QJsonObject o = doc.object();
    FUZZ_CHECK(o["ok"].isBool());
    if (!o["ok"].toBool())
        FUZZ_CHECK(o["code"].toInt() == 2 && o["error"].toString().startsWith("zorl: "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte picks the size of the pieces the stream arrives in.
    const qsizetype piece = bytes.isEmpty() ? 1 : 1 + static_cast<uint8_t>(bytes[0]) % 97;
    line::RequestLineReader reader(kLimit);
    qsizetype newlines = bytes.count('\n');
    qsizetype lines = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        FUZZ_CHECK(reader.held() <= kLimit);
        while (reader.hasLine()) {
            const line::RequestLineReader::Line l = reader.takeLine();
            ++lines;
            FUZZ_CHECK(l.text.size() <= kLimit && !l.text.contains('\n'));
            checkReply(l.tooLong ? line::tooLongReply(kLimit)
                                 : line::answerRequest(l.text, handle));
            // A server whose client has too many requests waiting refuses the line.
            checkReply(line::refusedReply(l.text, {2, QStringLiteral("busy")}));
        }
    }
    reader.finish();
    while (reader.hasLine()) {
        reader.takeLine();
        ++lines;
    }
    // One line for each line end, and one for what follows the last of them.
    FUZZ_CHECK(lines == newlines || lines == newlines + 1);
    return 0;
}
