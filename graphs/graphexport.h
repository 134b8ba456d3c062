#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

// The plotted curves of a window as CSV: a column of times, then a column
// per shown curve.
namespace GraphExport {

struct Curve {
    QString name;
    int chart = 1; // 1..4
    QVector<double> values;
};

// Header `time,<names>` (timeTitle first), where a name that more than one
// curve carries gets its chart's number, as in "speed (2)"; then a row per
// sample.
QStringList csvLines(const QVector<double>& times, const std::vector<Curve>& curves,
                     const QString& timeTitle = QStringLiteral("time"));

// Writes the file whole or not at all; throws ZorlError naming it.
void writeCsv(const QString& path, const QVector<double>& times, const std::vector<Curve>& curves,
              const QString& timeTitle = QStringLiteral("time"));

} // namespace GraphExport
