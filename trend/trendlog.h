#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The CSV log of a trend window: a header `time_s,time,<names>`, then a row
// per sample: seconds since logging began with millisecond resolution, the
// local ISO 8601 time with milliseconds, and a field per variable (empty for
// a failed read). UTF-8, RFC 4180 quoting, CR LF, '.' decimals.
namespace TrendLog {

// Writes rows as they come and flushes them to the disk at least once a
// second. A failed write stops the log with ZorlError and leaves the file
// ending with the last whole row.
class Writer {
  public:
    // Creates (or replaces) the file and writes the header; throws ZorlError.
    Writer(const QString& path, const QStringList& names);
    ~Writer();

    // fields: a text per variable, as the variable's representation shows
    // it with '.' decimals; empty for a failed read.
    void append(double seconds, const QDateTime& time, const QStringList& fields);
    // Pushes what was written to the disk; throws ZorlError when the file
    // is gone (its folder removed) or cannot be written.
    void flush();
    void close();

    QString path() const { return path_; }
    qint64 rows() const { return rows_; }

  private:
    QString path_;
    QFile file_;
    qint64 rows_ = 0;
    qint64 whole_ = 0; // bytes up to the last whole row
    QElapsedTimer sinceFlush_;
    void fail(const QString& reason);
};

// The header and the number text of a row.
QString headerLine(const QStringList& names);
QString rowLine(double seconds, const QDateTime& time, const QStringList& fields);

// A log read back: names, the seconds of every row and a value per variable
// (NaN for an empty field).
struct Log {
    QStringList names;
    std::vector<double> seconds;
    std::vector<std::vector<double>> values; // [row][variable]
};

// Reads a log; throws ZorlError naming the file and the first bad line for
// a file that is not one.
Log read(const QString& path);
// The same from any device; name stands for the file in messages.
Log read(QIODevice& device, const QString& name);

} // namespace TrendLog
