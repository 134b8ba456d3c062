#include "fourier.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <memory>
#include <numbers>

namespace Spectrum {

namespace {

// Padding to at least four times the samples puts several bins on the
// window's main lobe, where a parabola through three of them finds the top
// within a hundredth of a bin. Long spans (a trend's) get half that, which
// halves the transform's cost; a parabola through the logarithms keeps the
// top as close there.
constexpr size_t kPadding = 4;
constexpr size_t kLongPadding = 2;
constexpr size_t kLong = 1 << 16;
constexpr double kFloorDb = -200;

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};

size_t paddingOf(size_t n) {
    return n > kLong ? kLongPadding : kPadding;
}

size_t paddedLength(size_t n) {
    size_t length = 1;
    while (length < n * paddingOf(n))
        length <<= 1;
    return length;
}

} // namespace

Result compute(std::span<const double> values, double samplePeriod) {
    Result r;
    r.hertz = samplePeriod > 0;
    std::vector<double> x;
    x.reserve(values.size());
    for (double v : values)
        if (std::isfinite(v))
            x.push_back(v);
    const size_t n = x.size();
    if (n < 2)
        return r;

    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= static_cast<double>(n);

    const size_t length = paddedLength(n);
    const size_t bins = length / 2 + 1;
    std::unique_ptr<double, FftwFree> in(fftw_alloc_real(length));
    std::unique_ptr<fftw_complex, FftwFree> out(fftw_alloc_complex(bins));
    // Planned before filling: planning may use the arrays. An estimated plan
    // costs next to nothing against the transform.
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(length), in.get(), out.get(),
                                          FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    double windowSum = 0;
    double* buffer = in.get();
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(n));
        windowSum += w;
        buffer[i] = (x[i] - mean) * w;
    }
    std::fill(buffer + n, buffer + length, 0.0);
    fftw_execute(plan);
    fftw_destroy_plan(plan);

    // A sine's energy splits between its two mirrored bins; DC and the
    // Nyquist bin have no mirror.
    const double rate = r.hertz ? 1 / samplePeriod : 1.0;
    r.frequency.resize(bins);
    r.amplitude.resize(bins);
    const fftw_complex* f = out.get();
    for (size_t k = 0; k < bins; ++k) {
        const double scale = (k == 0 || k == length / 2) ? 1 / windowSum : 2 / windowSum;
        r.amplitude[k] = std::hypot(f[k][0], f[k][1]) * scale;
        r.frequency[k] = static_cast<double>(k) * rate / static_cast<double>(length);
    }

    if (n < 4)
        return r;
    // The top bin away from DC, whose lobe the removed mean leaves behind.
    const size_t first = paddingOf(n);
    const auto top =
        std::max_element(r.amplitude.begin() + static_cast<long>(first), r.amplitude.end() - 1);
    const size_t k = static_cast<size_t>(top - r.amplitude.begin());
    if (*top <= 0)
        return r;
    // The top of a parabola through the logarithms of the three bins: the
    // window's lobe is close to a Gaussian there, whose logarithm is one.
    const auto ln = [&](size_t i) { return std::log(std::max(r.amplitude[i], 1e-300)); };
    const double a = ln(k - 1), b = ln(k), c = ln(k + 1);
    const double bend = a - 2 * b + c;
    const double shift = bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    r.peak = Peak{(static_cast<double>(k) + shift) * rate / static_cast<double>(length),
                  std::exp(b - 0.25 * (a - c) * shift)};
    return r;
}

double decibels(double amplitude) {
    return amplitude > 0 ? std::max(kFloorDb, 20 * std::log10(amplitude)) : kFloorDb;
}

double meanPeriod(std::span<const double> seconds) {
    if (seconds.size() < 2)
        return 0;
    const double spread = seconds.back() - seconds.front();
    return spread > 0 ? spread / static_cast<double>(seconds.size() - 1) : 0;
}

} // namespace Spectrum
