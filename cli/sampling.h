#pragma once

#include "cli/tool.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace Cli {

// The tick loop of watch and log: reads every variable once per interval
// until a stop is requested, count ticks are done or duration has passed.
// A failed read is a gap (no reading), never a value, and the next read
// synchronises again.
class Sampler {
  public:
    // One type per variable.
    Sampler(Session& session, std::vector<Variable> variables, std::vector<ValueType> types);

    struct Tick {
        double seconds = 0; // since the first tick
        QDateTime time;
        std::vector<std::optional<Reading>> readings;
    };
    // idle, if given, runs at least every kIdleMs while waiting for a tick.
    static constexpr int kIdleMs = 100;
    void run(int intervalMs, std::optional<long> count, std::optional<double> duration,
             const std::function<void(const Tick&)>& onTick,
             const std::function<void()>& idle = {});

    long reads() const { return reads_; }
    long failures() const { return failures_; }
    // Exit code 1 with a message when some read failed, else 0.
    int result() const;

  private:
    Session& session_;
    std::vector<Variable> variables_;
    std::vector<ValueType> types_;
    long reads_ = 0;
    long failures_ = 0;
};

// Resolves the positional arguments of watch and log.
std::vector<Variable> resolveAll(Session& session, const QStringList& names);

} // namespace Cli
