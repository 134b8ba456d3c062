#include "trendlog.h"

#include "common/csv.h"
#include "common/zorlerror.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace TrendLog {

namespace {

// A held row waits at most this long; with flushIfDue() called every
// kFlushCallMs, every row is in the file within a second.
constexpr qint64 kDueMs = 500;
// More than this held is written at once.
constexpr qsizetype kHeldMax = 1 << 16;
// Progress is told every so many bytes.
constexpr qint64 kProgressBytes = 1 << 20;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString errnoText(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("disk full");
    case EDQUOT:
        return QStringLiteral("disk quota exceeded");
    case EFBIG:
        return QStringLiteral("file size limit reached");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// A file size limit (ulimit -f) makes write() fail with EFBIG instead of
// ending the program, so that the log can end with a whole row.
void ignoreFileSizeSignal() {
    struct sigaction now {};
    if (sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

// inf, -inf and nan whatever spelling a field gives them; other text as it is.
QString canonical(const QString& field) {
    if (field.isEmpty() || field.size() > 9)
        return field;
    const QChar c = field.at(0);
    if (c != u'+' && c != u'-' && c.toLower() != u'i' && c.toLower() != u'n')
        return field;
    const QString t = field.toLower();
    const bool negative = t.startsWith(u'-');
    const QString bare = t.startsWith(u'-') || t.startsWith(u'+') ? t.mid(1) : t;
    if (bare == u"inf" || bare == u"infinity")
        return negative ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (bare == u"nan")
        return QStringLiteral("nan");
    return field;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<double> decimal(std::string_view t) {
    if (t.size() > 1 && t[0] == '+' && t[1] != '-')
        t.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

std::optional<double> hexadecimal(std::string_view t) {
    if (t.starts_with("0x") || t.starts_with("0X"))
        t.remove_prefix(2);
    else if (t.starts_with('$'))
        t.remove_prefix(1);
    else if (t.size() != 4) // a bare word, as the hexadecimal type shows it
        return std::nullopt;
    if (t.empty() || t.size() > 8)
        return std::nullopt;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

// 0011.1011.1011.1010: the dots keep it from being a decimal number.
std::optional<double> bits(std::string_view t) {
    int dots = 0, digits = 0;
    uint64_t v = 0;
    for (const char c : t) {
        if (c == '.') {
            ++dots;
        } else if (c == '0' || c == '1') {
            v = v * 2 + (c == '1');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (dots < 2 || digits == 0 || digits > 32)
        return std::nullopt;
    return static_cast<double>(v);
}

} // namespace

QString headerLine(const QStringList& names) {
    return Csv::line(QStringList{QStringLiteral("time_s"), QStringLiteral("time")} + names);
}

QString rowLine(double seconds, const QDateTime& time, const QStringList& fields) {
    QStringList all{QString::number(seconds, 'f', 3), time.toString(Qt::ISODateWithMs)};
    all.reserve(fields.size() + 2);
    for (const QString& f : fields)
        all << canonical(f);
    return Csv::line(all);
}

std::optional<double> fieldValue(std::string_view field) {
    const std::string_view t = trimmed(field);
    if (t.empty())
        return std::nullopt;
    // No decimal number is written with a leading zero: 0012 is a word in hex.
    if (t.size() == 4 && t[0] == '0' && t[1] >= '0' && t[1] <= '9')
        if (const auto v = hexadecimal(t))
            return v;
    if (const auto v = decimal(t))
        return v;
    if (const auto v = bits(t))
        return v;
    return hexadecimal(t);
}

// --- writing ----------------------------------------------------------------------------

Writer::Writer(const QString& path, const QStringList& names) : path_(path) {
    ignoreFileSizeSignal();
    fd_ =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw ZorlError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(path, errnoText(errno)));
    held_ = (headerLine(names) + QStringLiteral("\r\n")).toUtf8();
    ends_.push_back(held_.size());
    flush();
}

Writer::~Writer() {
    try {
        close();
    } catch (const ZorlError&) {
        // The file ends with the last whole row all the same.
    }
}

void Writer::fail(const QString& reason) {
    // Whatever of a row reached the file goes again. Cutting a file back
    // does not need room, so this works on a full disk too.
    if (::ftruncate(fd_, onDisk_) != 0) {
        // A device such as /dev/full cannot be cut; nothing more to do.
    }
    ::close(fd_);
    fd_ = -1;
    // The rows still held are lost.
    rows_ = std::max<qint64>(0, rows_ - static_cast<qint64>(ends_.size()));
    held_.clear();
    ends_.clear();
    throw ZorlError(QStringLiteral("Cannot write file \"%1\": %2").arg(path_, reason));
}

void Writer::writeHeld() {
    qsizetype done = 0;
    while (done < held_.size()) {
        const ssize_t n = ::write(fd_, held_.constData() + done, held_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            // The whole rows among what went out stay.
            qsizetype whole = 0;
            auto kept = ends_.begin();
            for (; kept != ends_.end() && *kept <= done; ++kept)
                whole = *kept;
            ends_.erase(ends_.begin(), kept);
            onDisk_ += whole;
            fail(errnoText(err));
        }
        done += n;
    }
    onDisk_ += held_.size();
    held_.clear();
    ends_.clear();
}

void Writer::append(double seconds, const QDateTime& time, const QStringList& fields) {
    if (fd_ < 0)
        return;
    if (held_.isEmpty())
        heldSince_.start();
    held_ += (rowLine(seconds, time, fields) + QStringLiteral("\r\n")).toUtf8();
    ends_.push_back(held_.size());
    ++rows_;
    if (held_.size() >= kHeldMax)
        writeHeld();
    flushIfDue();
}

void Writer::flushIfDue() {
    if (fd_ >= 0 && !held_.isEmpty() && heldSince_.hasExpired(kDueMs - 1))
        flush();
}

void Writer::flush() {
    if (fd_ < 0)
        return;
    // A removed folder takes the file with it while it stays writable.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
        fail(QStringLiteral("the file is gone"));
    writeHeld();
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        fail(errnoText(errno));
}

void Writer::close() {
    if (fd_ < 0)
        return;
    flush();
    ::close(fd_);
    fd_ = -1;
}

// --- reading ----------------------------------------------------------------------------

Log read(const QString& path) {
    return *read(path, Progress());
}

Log read(QIODevice& device, const QString& name) {
    return *read(device, name, Progress());
}

std::optional<Log> read(const QString& path, const Progress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZorlError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    return read(file, path, progress);
}

std::optional<Log> read(QIODevice& device, const QString& name, const Progress& progress) {
    Csv::RecordReader reader(&device);
    const auto bad = [&name](qint64 line) {
        return ZorlError(
            QStringLiteral("File \"%1\" is not a trend log: line %2.").arg(name).arg(line));
    };
    const qint64 total = device.isSequential() ? 0 : device.size();
    std::vector<std::string_view> fields;
    if (!reader.next(fields) || fields.size() < 2 || fields[0] != "time_s" || fields[1] != "time")
        throw bad(1);
    Log log;
    for (size_t k = 2; k < fields.size(); ++k)
        log.names << QString::fromUtf8(fields[k].data(), static_cast<qsizetype>(fields[k].size()));
    const size_t columns = fields.size();
    double last = -std::numeric_limits<double>::infinity();
    qint64 told = 0;
    while (reader.next(fields)) {
        if (progress && reader.consumed() - told >= kProgressBytes) {
            told = reader.consumed();
            if (!progress(told, total))
                return std::nullopt;
        }
        if (fields.size() == 1 && trimmed(fields[0]).empty())
            continue; // a blank line
        const auto seconds = fields.size() == columns ? decimal(trimmed(fields[0])) : std::nullopt;
        if (!seconds || !std::isfinite(*seconds) || *seconds < last)
            throw bad(reader.line());
        last = *seconds;
        std::vector<double> row;
        row.reserve(columns - 2);
        for (size_t k = 2; k < columns; ++k) {
            if (trimmed(fields[k]).empty()) {
                row.push_back(kNaN);
                continue;
            }
            const auto v = fieldValue(fields[k]);
            if (!v)
                throw bad(reader.line());
            row.push_back(*v);
        }
        log.seconds.push_back(*seconds);
        log.values.push_back(std::move(row));
    }
    if (reader.bad())
        throw bad(reader.line());
    if (progress && !progress(reader.consumed(), total))
        return std::nullopt;
    return log;
}

} // namespace TrendLog
