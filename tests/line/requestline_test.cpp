// Request lines: the reply to each kind of line, and how a stream is cut into
// lines of bounded length.

#include "line/requestline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AnswerCase {
    const char* name;
    QByteArray line;
    QByteArray reply; // empty: an error for a line that is no request
    bool handled;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answer : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, ReplyCarriesTheIdAndTheOutcome) {
    bool handled = false;
    const QByteArray reply = line::answerRequest(
        GetParam().line, [&](const QJsonObject& request) -> line::RequestResult {
            handled = true;
            const QString op = request["op"].toString();
            if (op == "ok")
                return QJsonObject{{"value", 1}};
            if (op == "fail")
                return line::RequestError{1, QStringLiteral("the line failed")};
            return line::RequestError{2, QStringLiteral("unknown op")};
        });
    EXPECT_EQ(handled, GetParam().handled);
    if (GetParam().reply.isEmpty()) {
        EXPECT_TRUE(reply.startsWith(R"({"code":2,"error":"zorl: a request is one JSON object )"
                                     R"(per line: )"))
            << reply.constData();
        EXPECT_TRUE(reply.endsWith(R"(","id":null,"ok":false})")) << reply.constData();
    } else {
        EXPECT_EQ(reply, GetParam().reply);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Line, Answer,
    testing::Values(
        AnswerCase{"Success", R"({"id":3,"op":"ok"})", R"({"id":3,"ok":true,"value":1})", true},
        AnswerCase{"SuccessWithoutId", "{\"op\":\"ok\"}\r\n", R"({"ok":true,"value":1})", true},
        AnswerCase{"Failure", R"({"id":"a","op":"fail"})",
                   R"({"code":1,"error":"zorl: the line failed","id":"a","ok":false})", true},
        AnswerCase{"FailureWithoutId", R"({"op":"what"})",
                   R"({"code":2,"error":"zorl: unknown op","id":null,"ok":false})", true},
        AnswerCase{"NotJson", "not json\n", "", false},
        AnswerCase{"NotAnObject", R"([{"id":1,"op":"ok"}])", "", false},
        AnswerCase{"Empty", "", "", false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct ReaderCase {
    const char* name;
    qsizetype limit;
    std::vector<QByteArray> pieces;
    std::vector<std::pair<QByteArray, bool>> lines; // text, too long
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class Reader : public testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, CutsLinesAndDropsTooLongOnesAsTheyCome) {
    line::RequestLineReader reader(GetParam().limit);
    std::vector<std::pair<QByteArray, bool>> lines;
    auto take = [&] {
        while (reader.hasLine()) {
            line::RequestLineReader::Line l = reader.takeLine();
            lines.emplace_back(l.text, l.tooLong);
        }
    };
    for (const QByteArray& piece : GetParam().pieces) {
        reader.feed(piece);
        EXPECT_LE(reader.held(), GetParam().limit);
        take();
    }
    reader.finish();
    take();
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Line, Reader,
    testing::Values(
        ReaderCase{
            "AcrossPieces", 64, {"{\"a\"", ":1}\n{", "}\n"}, {{"{\"a\":1}", false}, {"{}", false}}},
        ReaderCase{"ManyInOnePieceLastUnended",
                   64,
                   {"a\nb\nc"},
                   {{"a", false}, {"b", false}, {"c", false}}},
        ReaderCase{"EmptyLines", 64, {"\n\n"}, {{"", false}, {"", false}}},
        ReaderCase{"ExactlyTheLimit", 4, {"abcd\n"}, {{"abcd", false}}},
        ReaderCase{"OverTheLimitOnceThenOn",
                   4,
                   {"abc", "de", "fgh", "ij\nxy\n"},
                   {{"", true}, {"xy", false}}},
        ReaderCase{"OverTheLimitInOnePiece", 4, {"abcdefgh\nok\n"}, {{"", true}, {"ok", false}}},
        ReaderCase{"OverTheLimitAtTheEnd", 4, {"ab\n", "abcdefg"}, {{"ab", false}, {"", true}}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(RequestLine, TooLongReplyIsAnErrorWithoutId) {
    EXPECT_EQ(line::tooLongReply(65536),
              R"({"code":2,"error":"zorl: a request line is at most 65536 bytes","id":null,)"
              R"("ok":false})");
}

} // namespace
