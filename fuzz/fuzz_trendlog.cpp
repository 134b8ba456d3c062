// Trend logs (CSV): any bytes are read or refused; what is read, written
// and read again gives the same names, times and values (infinities and NaN
// included).
#include "common/errorreport.h"
#include "fuzzinput.h"
#include "trend/trendlog.h"

#include <QBuffer>
#include <cmath>

namespace {

TrendLog::Log readBytes(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return TrendLog::read(buffer, QStringLiteral("fuzz.csv"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    const QByteArray input = fuzz::bytesOf(data, size);
    TrendLog::Log first;
    try {
        first = readBytes(input);
    } catch (const ZorlError&) {
        return 0;
    }
    // Read again with progress: the same log, progress never past the size.
    {
        QByteArray copy = input;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const auto again =
            TrendLog::read(buffer, QStringLiteral("fuzz.csv"), [&](qint64 done, qint64 total) {
                FUZZ_CHECK(total == copy.size() && done <= total);
                return true;
            });
        FUZZ_CHECK(again && again->names == first.names &&
                   again->seconds.size() == first.seconds.size());
    }
    // Written as the window writes it: seconds with 3 decimals, values with 15 digits.
    QByteArray out = (TrendLog::headerLine(first.names) + QStringLiteral("\r\n")).toUtf8();
    for (size_t r = 0; r < first.seconds.size(); ++r) {
        QStringList fields;
        for (double v : first.values[r])
            fields << (std::isnan(v) ? QString() : QString::number(v, 'g', 17));
        out += (TrendLog::rowLine(first.seconds[r], QDateTime(), fields) + QStringLiteral("\r\n"))
                   .toUtf8();
    }
    TrendLog::Log second;
    try {
        second = readBytes(out);
    } catch (const ZorlError&) {
        FUZZ_CHECK(!"what was written is read");
    }
    FUZZ_CHECK(second.names == first.names);
    FUZZ_CHECK(second.seconds.size() == first.seconds.size());
    for (size_t r = 0; r < first.seconds.size(); ++r) {
        FUZZ_CHECK(std::fabs(second.seconds[r] - first.seconds[r]) <=
                   0.0005 + 1e-9 * std::fabs(first.seconds[r]));
        for (size_t k = 0; k < first.values[r].size(); ++k) {
            const double a = first.values[r][k], b = second.values[r][k];
            FUZZ_CHECK((std::isnan(a) && std::isnan(b)) || a == b);
        }
    }
    return 0;
}
