#pragma once

// Input bytes as the readers of stored files get them.

#include "common/textfile.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The bytes as the text file layer reads them: Windows-1252, split into lines.
inline QStringList linesOf(const uint8_t* data, size_t size) {
    return TextFile::splitLines(TextFile::fromWindows1252(bytesOf(data, size)));
}

// The lines as the text file layer writes them and reads them back.
inline QStringList throughFile(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += TextFile::toWindows1252(line) + "\r\n";
    return TextFile::splitLines(TextFile::fromWindows1252(bytes));
}

} // namespace fuzz
