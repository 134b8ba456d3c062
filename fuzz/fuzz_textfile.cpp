// The text file layer: every byte is a Windows-1252 character and comes back
// as the same byte; lines split at CR, LF and CR LF carry no line break and
// come back the same after writing them to a file and reading it.

#include "fuzzinput.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = TextFile::fromWindows1252(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    FUZZ_CHECK(TextFile::toWindows1252(text) == bytes);

    const QStringList lines = TextFile::splitLines(text);
    qsizetype chars = 0;
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        chars += line.size();
    }
    FUZZ_CHECK(chars <= text.size());
    FUZZ_CHECK(fuzz::throughFile(lines) == lines);

    // A real file costs a sync to disk, so only some inputs take that road.
    if (size == 0 || data[0] % 16 != 0)
        return 0;
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lines.txt"));
    TextFile::writeLines(path, lines);
    FUZZ_CHECK(TextFile::readLines(path) == lines);
    TextFile::writeBytes(path, bytes);
    FUZZ_CHECK(TextFile::readBytes(path) == bytes);
    return 0;
}
