#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// CSV for other programs: UTF-8, RFC 4180 quoting, CR LF line ends and '.'
// decimals whatever the locale.
namespace Csv {

// A field quoted when it holds a comma, a quote or a line break.
QString field(const QString& text);
// The fields joined by commas.
QString line(const QStringList& fields);
// A number with up to the given significant digits; empty for none or a
// value that is not finite.
QString number(std::optional<double> value, int precision = 15);
// The lines as the bytes of a file, each ended by CR LF.
QByteArray bytes(const QStringList& lines);

// Reads records one by one from UTF-8 text: fields split at commas, quoted
// fields may hold commas, doubled quotes and line breaks; a record ends at
// CR LF, LF or CR outside quotes. The device is read in chunks of the given
// size, so that a large file costs a few reads, not one per byte.
class RecordReader {
  public:
    explicit RecordReader(QIODevice* device, qsizetype chunk = 1 << 16)
        : device_(device), chunk_(chunk < 1 ? 1 : chunk) {}
    // False at the end. A quote left open at the end, or text after a closing
    // quote, makes the record bad: false, with bad() set.
    bool next(QStringList& fields);
    // The same as bytes; the views stay valid until the next call.
    bool next(std::vector<std::string_view>& fields);
    bool bad() const { return bad_; }
    // The line on which the record last read began (1 for the first).
    qint64 line() const { return recordLine_; }
    // Bytes taken from the device so far.
    qint64 consumed() const { return consumed_; }

  private:
    QIODevice* device_;
    qsizetype chunk_;
    qint64 lineNo_ = 1;
    qint64 recordLine_ = 0;
    qint64 consumed_ = 0;
    bool bad_ = false;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    std::string fieldBytes_;
    std::vector<size_t> ends_;
    // A byte is there to read at pos_ after this; false at the end.
    bool more();
};

} // namespace Csv
