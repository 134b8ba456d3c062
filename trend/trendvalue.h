#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// How a trend variable's read is plotted, shown and logged, by its letter:
// "D" signed, "U", "$" and "#" unsigned, "F" word / 32768, "N" word / 32768
// times the scaling value, "G" a float. D, U, $, # and F read a word with
// kestro_int_read, G a float with kestro_float_read.
namespace TrendValue {

bool readsFloat(const QString& letter);
// The plotted value of a raw word; none for "N" without a number as scaling.
std::optional<double> ofWord(const QString& letter, int32_t raw, const QString& scaling);
// The value as text: whole numbers for D, U, $ and #, 7 significant digits
// otherwise, with the given decimal separator.
QString text(const QString& letter, double value, QChar decimal);

} // namespace TrendValue
