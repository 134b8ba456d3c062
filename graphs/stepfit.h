#pragma once

#include <optional>
#include <span>
#include <vector>

// Models fitted by least squares to a step response between two cursors:
// first order plus dead time (gain K, time constant T, dead time L) and
// second order plus dead time (K, natural frequency wn, damping zeta, L).
// The step is taken to come at the first cursor, with a unit input: K is
// the output's change. Times are in the units of the times given.
namespace StepFit {

enum class Model { Fopdt, Sopdt };

struct Fit {
    Model model = Model::Fopdt;
    double y0 = 0; // the level before the step
    double K = 0;
    double T = 0;    // FOPDT
    double wn = 0;   // SOPDT
    double zeta = 0; // SOPDT
    double L = 0;
    // RMS of the residuals over the step's height, in %.
    double nrmsePct = 0;

    // The model's output at time t after the first cursor.
    double at(double t) const;
    // What the model predicts for the step figures, by the same rules as the
    // measured ones (overshoot in %, settling within 2 % of the step).
    double overshootPct() const;
    std::optional<double> settlingTime() const;
};

struct Result {
    Fit fopdt;
    Fit sopdt;
    // The second order wins only where it fits clearly better: with its
    // extra parameter it always fits a little better.
    const Fit& better() const;
};

// Both fits over samples a..b (a < b, both within the curve); none where the
// span holds no step (as for the step figures) or has too few samples.
std::optional<Result> fit(std::span<const double> times, std::span<const double> values, int a,
                          int b);

// The unit step response of each model, t after the step, dead time aside.
double firstOrder(double t, double T);
double secondOrder(double t, double wn, double zeta);

} // namespace StepFit
