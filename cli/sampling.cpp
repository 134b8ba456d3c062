/*
 * Runs the timed read loop of watch and log. run reads each variable with its own type once per
 * tick, hands each Tick to onTick, and counts reads and failures. result turns those counts into
 * an exit code. Ticks are due at k times the interval from the start. The wait before each tick
 * sleeps in slices of at most kIdleMs, so that idle runs and a stop request is seen. A LineFailed
 * read leaves an empty reading in its slot, while any other Failure ends the run.
 */
#include "cli/sampling.h"

#include <algorithm>
#include <cstdio>

namespace Cli {

Sampler::Sampler(Session& session, std::vector<Variable> variables, std::vector<ValueType> types)
    : session_(session), variables_(std::move(variables)), types_(std::move(types)) {}

void Sampler::run(int intervalMs, std::optional<long> count, std::optional<double> duration,
                  const std::function<void(const Tick&)>& onTick,
                  const std::function<void()>& idle) {
    QElapsedTimer clock;
    clock.start();
    // Without a count there is no tick limit, and a count of 0 runs no tick at all.
    for (long k = 0; !stopRequested && (!count || k < *count); ++k) {
        // Ticks keep to the start's grid, so a slow read does not shift the rest.
        const qint64 due = k * static_cast<qint64>(intervalMs);
        // With an interval of 250 ms, tick 3 is due at 750 ms. If tick 2 only finished at 800 ms,
        // the wait is negative and tick 3 runs at once.
        for (qint64 wait = due - clock.elapsed(); wait > 0 && !stopRequested;
             wait = due - clock.elapsed()) {
            sleepUnlessStopped(static_cast<int>(std::min<qint64>(wait, kIdleMs)));
            if (idle)
                idle();
        }
        if (stopRequested)
            break;
        // The duration is checked at the start of a tick, so a duration of 2.0 ends the loop at
        // the first tick that would start after 2 s.
        if (duration && clock.elapsed() / 1000.0 > *duration)
            break;
        Tick tick;
        tick.seconds = clock.elapsed() / 1000.0;
        tick.time = QDateTime::currentDateTime();
        for (size_t i = 0; i < variables_.size(); ++i) {
            ++reads_;
            try {
                tick.readings.emplace_back(session_.read(variables_[i], types_[i]));
            } catch (const Failure& f) {
                if (f.code() != LineFailed)
                    throw;
                // Ctrl-C cuts the read short: that tick is dropped, not a gap.
                if (stopRequested) {
                    // The cut read counts neither as a read nor as a failure. onTick never sees
                    // this partial tick.
                    --reads_;
                    return;
                }
                ++failures_;
                // The empty optional keeps the slot, so readings stay aligned with variables_ by
                // index.
                tick.readings.emplace_back();
            }
        }
        onTick(tick);
    }
}

int Sampler::result() const {
    if (failures_ == 0)
        return Success;
    // With 2 failed reads out of 40 on com1, this prints "zorl: 2 of 40 reads failed on com1".
    std::fprintf(stderr, "zorl: %ld of %ld reads failed on %s\n", failures_, reads_,
                 qPrintable(session_.globals().port));
    return LineFailed;
}

std::vector<Variable> resolveAll(Session& session, const QStringList& names) {
    std::vector<Variable> variables;
    for (const QString& name : names)
        variables.push_back(session.resolve(name));
    return variables;
}

} // namespace Cli
