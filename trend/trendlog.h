#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QIODevice;

// The CSV log of a trend window: a header `time_s,time,<names>`, then a row
// per sample: seconds since logging began with millisecond resolution, the
// local ISO 8601 time with milliseconds, and a field per variable (empty for
// a failed read). UTF-8, RFC 4180 quoting, CR LF, '.' decimals.
namespace TrendLog {

// Writes rows as they come. Rows are held in memory for a moment and every
// row reaches the file within a second, as long as flushIfDue() is called
// at least every kFlushCallMs. A failed write stops the log with ZorlError
// and leaves the file ending with the last whole row.
class Writer {
  public:
    // How often flushIfDue() should be called.
    static constexpr int kFlushCallMs = 250;

    // Creates (or replaces) the file and writes the header; throws ZorlError.
    Writer(const QString& path, const QStringList& names);
    // Closes the file; a failure goes unreported here, but the file still
    // ends with the last whole row.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // fields: a text per variable, as the variable's representation shows
    // it with '.' decimals; empty for a failed read. Throws ZorlError when a
    // write fails; after that, and after close(), rows are ignored.
    void append(double seconds, const QDateTime& time, const QStringList& fields);
    // Writes the rows held once the oldest has waited half a second.
    void flushIfDue();
    // Writes the rows held and pushes them to the disk; throws ZorlError
    // when the file is gone (its folder removed) or cannot be written.
    void flush();
    // Flushes and closes; throws as flush() does.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Rows written or held; after a failure, the rows that the file keeps.
    qint64 rows() const { return rows_; }

  private:
    QString path_;
    int fd_ = -1;
    qint64 rows_ = 0;
    qint64 onDisk_ = 0;           // bytes of whole rows in the file
    QByteArray held_;             // rows not yet written
    std::vector<qsizetype> ends_; // where each held row ends in held_
    QElapsedTimer heldSince_;
    void writeHeld();
    [[noreturn]] void fail(const QString& reason);
};

// The header and the text of a row. Infinities and NaN are spelled inf,
// -inf and nan, whatever case and form a field gives them in.
QString headerLine(const QStringList& names);
QString rowLine(double seconds, const QDateTime& time, const QStringList& fields);

// The value of a field as the writers of logs give it: a decimal number
// (with an exponent, inf or nan in any case), hexadecimal with "0x" or "$"
// or as four bare digits, or a bit pattern with dots (0000.0000.0000.0101).
// None for other text.
std::optional<double> fieldValue(std::string_view field);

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

// Told the bytes read so far and the device's size (0 when unknown) now and
// then while reading; reading stops when it returns false.
using Progress = std::function<bool(qint64 done, qint64 total)>;
// As read(), or none when progress stopped it.
std::optional<Log> read(const QString& path, const Progress& progress);
std::optional<Log> read(QIODevice& device, const QString& name, const Progress& progress);

} // namespace TrendLog
