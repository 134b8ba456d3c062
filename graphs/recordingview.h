#pragma once

#include "graphs/graphfile.h"

#include <QString>
#include <QVector>
#include <vector>

// A recording read from a graph data file as its window plots and measures
// it: chart c (1..3) shows channel c converted by chart c's letter and
// channel c's factor.
namespace RecordingView {

struct Curve {
    QString name;
    int chart = 1;
    QVector<double> x;
    QVector<double> y;
};

// The three curves. A chart letter that names no conversion ("-") plots the
// raw samples. conversions gives the letters and factors (a window's own
// recording, when its references are converted alike); by default the
// data's own.
std::vector<Curve> curves(const GraphFile::GraphData& data);
std::vector<Curve> curves(const GraphFile::GraphData& data, const GraphSettings& conversions);

} // namespace RecordingView
