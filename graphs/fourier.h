#pragma once

#include <optional>
#include <span>
#include <vector>

// The amplitude spectrum of a curve's samples: mean removed, Hann window,
// zero padding to a power of two, scaled so that a sine of amplitude A
// shows a peak of A.
namespace Spectrum {

struct Peak {
    double frequency = 0;
    double amplitude = 0;
};

struct Result {
    // Bin frequencies from 0 up to half the sample rate, and the amplitude
    // in each bin (in the curve's units).
    std::vector<double> frequency;
    std::vector<double> amplitude;
    // Found by a parabola through the largest bin (DC aside) and its
    // neighbours; none for fewer than 4 samples or a flat curve.
    std::optional<Peak> peak;
    // Frequencies are in Hz with a sample period, else in cycles per sample.
    bool hertz = false;
};

// values are equally spaced; samplePeriod is in seconds, 0 when unknown.
// Samples that are not finite are left out.
Result compute(std::span<const double> values, double samplePeriod = 0);

// 20 log10 of an amplitude, with a floor so that an empty bin stays drawable.
double decibels(double amplitude);

// The sample period (seconds) of times in seconds: their mean spacing; 0 for
// fewer than two or no spread.
double meanPeriod(std::span<const double> seconds);

} // namespace Spectrum
