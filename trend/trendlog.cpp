#include "trendlog.h"

#include "common/csv.h"
#include "common/zorlerror.h"

#include <QFileInfo>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace TrendLog {

namespace {

constexpr qint64 kFlushMs = 1000;

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // '.' only, whatever the locale
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QString headerLine(const QStringList& names) {
    return Csv::line(QStringList{QStringLiteral("time_s"), QStringLiteral("time")} + names);
}

QString rowLine(double seconds, const QDateTime& time, const QStringList& fields) {
    return Csv::line(
        QStringList{QString::number(seconds, 'f', 3), time.toString(Qt::ISODateWithMs)} + fields);
}

Writer::Writer(const QString& path, const QStringList& names) : path_(path), file_(path) {
    if (QFileInfo(path).isDir() || !file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ZorlError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(path, file_.errorString()));
    const QByteArray header = (headerLine(names) + QStringLiteral("\r\n")).toUtf8();
    if (file_.write(header) != header.size())
        fail(file_.errorString());
    whole_ = header.size();
    flush();
}

Writer::~Writer() {
    close();
}

void Writer::fail(const QString& reason) {
    // Whatever of a row reached the file goes again.
    file_.resize(whole_);
    file_.close();
    throw ZorlError(QStringLiteral("Cannot write file \"%1\": %2").arg(path_, reason));
}

void Writer::append(double seconds, const QDateTime& time, const QStringList& fields) {
    if (!file_.isOpen())
        return;
    const QByteArray row = (rowLine(seconds, time, fields) + QStringLiteral("\r\n")).toUtf8();
    if (file_.write(row) != row.size())
        fail(file_.errorString());
    whole_ += row.size();
    ++rows_;
    if (sinceFlush_.hasExpired(kFlushMs))
        flush();
}

void Writer::flush() {
    if (!file_.isOpen())
        return;
    sinceFlush_.start();
    if (!file_.flush())
        fail(file_.errorString());
    // A removed folder takes the file with it while it stays writable.
    if (!QFileInfo::exists(path_))
        fail(QStringLiteral("the file is gone"));
    if (::fsync(file_.handle()) != 0)
        fail(QString::fromLocal8Bit(strerror(errno)));
}

void Writer::close() {
    if (!file_.isOpen())
        return;
    file_.flush();
    file_.close();
}

Log read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZorlError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    return read(file, path);
}

Log read(QIODevice& device, const QString& path) {
    Csv::RecordReader reader(&device);
    const auto bad = [&path](qint64 line) {
        return ZorlError(
            QStringLiteral("File \"%1\" is not a trend log: line %2.").arg(path).arg(line));
    };
    QStringList fields;
    if (!reader.next(fields) || fields.size() < 2 || fields[0] != u"time_s" || fields[1] != u"time")
        throw bad(1);
    Log log;
    log.names = fields.mid(2);
    const qsizetype columns = fields.size();
    double last = -std::numeric_limits<double>::infinity();
    while (reader.next(fields)) {
        if (fields.size() == 1 && fields[0].isEmpty())
            continue; // a blank line
        const auto seconds = fields.size() == columns ? number(fields[0]) : std::nullopt;
        if (!seconds || *seconds < last)
            throw bad(reader.line());
        last = *seconds;
        std::vector<double> row;
        row.reserve(log.names.size());
        for (qsizetype k = 2; k < columns; ++k) {
            if (fields[k].trimmed().isEmpty()) {
                row.push_back(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            const auto v = number(fields[k]);
            if (!v)
                throw bad(reader.line());
            row.push_back(*v);
        }
        log.seconds.push_back(*seconds);
        log.values.push_back(std::move(row));
    }
    if (reader.bad())
        throw bad(reader.line());
    return log;
}

} // namespace TrendLog
