/*
 * Turns plotted curves into CSV lines, a header of names and then one row per time, and writes
 * them out through the shared text-file writer.
 */
#include "graphexport.h"

#include "common/csv.h"
#include "common/textfile.h"

namespace GraphExport {

QStringList csvLines(const QVector<double>& times, const std::vector<Curve>& curves,
                     const QString& timeTitle) {
    QStringList header{timeTitle};
    for (const Curve& c : curves) {
        // Counts every curve with this name, itself included, so two "speed" curves on charts 1
        // and 2 head "speed (1)" and "speed (2)".
        const auto same = std::count_if(curves.begin(), curves.end(),
                                        [&c](const Curve& o) { return o.name == c.name; });
        header << (same > 1 ? QStringLiteral("%1 (%2)").arg(c.name).arg(c.chart) : c.name);
    }
    QStringList lines{Csv::line(header)};
    for (qsizetype i = 0; i < times.size(); ++i) {
        QStringList row{Csv::number(times[i])};
        for (const Curve& c : curves)
            row << (i < c.values.size() ? Csv::number(c.values[i]) : QString());
        lines << row.join(QLatin1Char(','));
    }
    return lines;
}

void writeCsv(const QString& path, const QVector<double>& times, const std::vector<Curve>& curves,
              const QString& timeTitle) {
    TextFile::writeBytes(path, Csv::bytes(csvLines(times, curves, timeTitle)));
}

} // namespace GraphExport
