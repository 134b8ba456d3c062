/*
 * Tests TextFile's line handling and Windows-1252 file I/O. The checks cover splitting on CR, LF
 * and CRLF, and stripping control characters from single lines. They also check that writeLines
 * ends every line with CRLF and that all bytes from 0x20 up survive a write/read round trip.
 * Failures must throw ZorlError naming the file and leave an existing file untouched. The two
 * local helpers read and write raw bytes without going through TextFile, so each check sees
 * exactly what is on disk.
 */
#include "common/errorreport.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Returns the raw file bytes; it uses EXPECT because gtest's ASSERT macros only work in functions
// returning void.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Puts exact bytes on disk so the reading checks start from a known layout; a failed open aborts
// only this helper, not the calling test.
void putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TextFile, SplitsAtCrLfAndCrLf) {
    struct Case {
        const char* text;
        QStringList lines;
    };
    // A terminator closes a line and a trailing one adds no empty line: "a\r\n" gives one line,
    // "\r\n\r\n" two empty ones. In "a\r\r\nb" the lone CR ends "a" and the CRLF ends an empty
    // line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\r", {"a", ""}}, // LF CR is two line ends
        {"a\r\r\nb", {"a", "", "b"}},
        {"x=1\t\r\n", {"x=1\t"}},
    };
    // The percent-encoded text in the failure message makes CR and LF visible.
    for (const Case& c : cases)
        EXPECT_EQ(TextFile::splitLines(QString::fromLatin1(c.text)), c.lines)
            << QByteArray(c.text).toPercentEncoding().constData();
}

TEST(TextFile, OneLineLeavesOutControlCharacters) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("drive\r\nleft=-5000"), QStringLiteral("driveleft=-5000")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("abc")},
        {QStringLiteral("tab\there"), QStringLiteral("tabhere")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral(" del") + QChar(0x7f) +
             QStringLiteral(" nel") + QChar(0x85),
         QStringLiteral("nul del nel")},
        // Printable text stays as it is, blanks and Windows-1252 letters too.
        {QStringLiteral(" pump ") + QChar(0xe4) + QChar(0x20ac) + QStringLiteral("; #1 "),
         QStringLiteral(" pump ") + QChar(0xe4) + QChar(0x20ac) + QStringLiteral("; #1 ")},
        {QString(), QString()},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(TextFile::oneLine(text), line) << text.toStdString();
        // Appending 'x' and splitting again proves oneLine left no line end: any CR or LF would
        // yield two lines.
        EXPECT_EQ(TextFile::splitLines(TextFile::oneLine(text) + u'x').size(), 1);
    }
}

TEST(TextFile, ReadsFilesAndWritesCrLfAfterEveryLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("varlist.txt");
    // LF, then CR CR, then no final terminator: the second CR ends an empty line and "last" still
    // counts, giving four lines.
    putBytes(path, "speed=2,5\nmode=1\r\rlast");
    EXPECT_EQ(TextFile::readLines(path), QStringList({"speed=2,5", "mode=1", "", "last"}));

    TextFile::writeLines(path, {"a", "", "b=1"});
    EXPECT_EQ(fileBytes(path), QByteArray("a\r\n\r\nb=1\r\n"));
    // An empty list writes an empty file rather than a lone CRLF, and reading it back gives no
    // lines.
    TextFile::writeLines(path, {});
    EXPECT_EQ(fileBytes(path), QByteArray());
    EXPECT_EQ(TextFile::readLines(path), QStringList());
}

TEST(TextFile, EveryHighByteSurvivesARoundTrip) {
    // Bytes 0x20 to 0xFF, so a byte's index in the text is its value minus 0x20, as the checks
    // below use.
    QByteArray all;
    for (int b = 0x20; b <= 0xFF; ++b)
        all += char(b);
    const QString text = TextFile::fromWindows1252(all);
    // Equal sizes show each byte decodes to exactly one character.
    ASSERT_EQ(text.size(), all.size());
    EXPECT_EQ(text[0x80 - 0x20], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0x9F - 0x20], QChar(0x0178));
    EXPECT_EQ(text[0xE4 - 0x20], QChar(0x00E4)); // a umlaut
    EXPECT_EQ(TextFile::toWindows1252(text), all);

    QTemporaryDir dir;
    const QString path = dir.filePath("bytes.txt");
    // The single line is followed by CRLF on disk and reads back unchanged, so writeLines and
    // readLines agree on the encoding.
    TextFile::writeLines(path, {text});
    EXPECT_EQ(fileBytes(path), all + "\r\n");
    EXPECT_EQ(TextFile::readLines(path), QStringList{text});
}

TEST(TextFile, UnmappableCharactersBecomeQuestionMarks) {
    // One "?" per character, also for one outside the basic plane.
    EXPECT_EQ(TextFile::toWindows1252(QString::fromUtf8("a\u4e2db\U0001F600c\u20ac")),
              QByteArray("a?b?c\x80"));
}

TEST(TextFile, FailuresNameTheFileAndKeepTheOldContents) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("nothing.txt");
    try {
        TextFile::readLines(missing);
        FAIL() << "no error";
    } catch (const ZorlError& e) {
        EXPECT_TRUE(e.text().contains("nothing.txt")) << e.what();
    }

    // A write that fails half way (the file size limit stands in for a
    // full disk, and binds root too) leaves the existing file as it was.
    const QString path = dir.filePath("complist.txt");
    putBytes(path, "old\r\n");
    // The original limit is saved so it can be restored right after the failing write.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would otherwise end the whole process when the limit is passed; ignored, the write
    // just fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 64 bytes is far below the 1000-character line written next, so the write must fail part way.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        TextFile::writeLines(path, {QString(1000, 'x')});
    } catch (const ZorlError& e) {
        threw = true;
        EXPECT_TRUE(e.text().contains("complist.txt")) << e.what();
    }
    // Restored before the checks so the reads below and later tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(threw);
    EXPECT_EQ(fileBytes(path), QByteArray("old\r\n"));
    // The failed write leaves no other file behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"complist.txt"});
}

TEST(TextFile, WriteIntoMissingFolderFails) {
    QTemporaryDir dir;
    // writeLines does not create folders; a path under absent folders throws.
    EXPECT_THROW(TextFile::writeLines(dir.filePath("no/such/folder/x.txt"), {"a"}), ZorlError);
}
