// units.txt: any lines are read, damaged ones skipped; what is read, written
// and read again gives the same table and the same lines.
#include "fuzzinput.h"
#include "values/units.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Units::Table first = Units::Table::parseLines(fuzz::linesOf(data, size));
    for (const Units::Entry& e : first.entries()) {
        FUZZ_CHECK(Units::nameProblem(e.name).isEmpty());
        FUZZ_CHECK(first.find(e.name).has_value());
        // Every entry converts a word and knows its range.
        const Units::Range r = Units::range(e);
        FUZZ_CHECK(r.low <= r.high);
        if (const auto v = Units::toUnits(e, 12345))
            FUZZ_CHECK(std::isfinite(*v));
    }
    const QStringList written = first.lines();
    const Units::Table second = Units::Table::parseLines(fuzz::throughFile(written));
    FUZZ_CHECK(second.damage().isEmpty());
    FUZZ_CHECK(second.samplePeriodUs() == first.samplePeriodUs());
    FUZZ_CHECK(second.entries().size() == first.entries().size());
    for (qsizetype i = 0; i < first.entries().size(); ++i) {
        const Units::Entry& a = first.entries()[i];
        const Units::Entry& b = second.entries()[i];
        FUZZ_CHECK(a.name == b.name && a.letter == b.letter && a.unit == b.unit);
        // Scaling values keep 15 significant digits.
        FUZZ_CHECK(a.scaling.has_value() == b.scaling.has_value());
        if (a.scaling)
            FUZZ_CHECK(std::fabs(*a.scaling - *b.scaling) <= std::fabs(*a.scaling) * 1e-14);
    }
    FUZZ_CHECK(second.lines() == fuzz::throughFile(written));
    return 0;
}
