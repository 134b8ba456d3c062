#pragma once

#include <QString>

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

} // namespace AxisLabels
