#pragma once

#include <QString>
#include <functional>
#include <vector>

// Left-axis labels of the charts and the text of the value label.
namespace AxisLabels {

// Next label of a hexadecimal chart: the next multiple of a power of two
// (two times the one below the increment) above the integer part of value;
// never below 0.
double nextHexLabel(double value, double increment);
// Next label of other charts: steps of the power of ten nearest the
// increment; label 0 starts at the first multiple not below value.
double nextDecimalLabel(int index, double value, double increment);
// Label of other charts: thousands points, up to three decimals after the
// comma ("1.234,5").
QString decimalLabelText(double value);
// "0400h": the value rounded, at least four upper-case hexadecimal digits.
QString hexLabelText(double value);
// Text of the value label for a point of a curve.
QString markerText(double x, double y, bool hex);

// A next-label rule: (label index, current label value, increment) to the
// next label value.
using NextLabel = std::function<double(int index, double value, double increment)>;

// The label values of a value axis from lower to upper. The rule steps from
// lower with the increment (upper - lower) / count; a label nearer than
// minGap to the one kept below it is left out, though the rule still sees
// it. Where that leaves fewer than three labels (a power of ten rounded up
// past half the range leaves only 0), the rule is asked again with smaller
// increments, and the attempt with the most labels wins.
std::vector<double> axisTicks(double lower, double upper, int count, double minGap,
                              const NextLabel& next);

} // namespace AxisLabels
