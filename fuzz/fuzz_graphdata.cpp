// Graph data files (".gda"): any bytes are read or refused, and what is read,
// written and read again gives the same header and samples.
#include "common/errorreport.h"
#include "fuzzinput.h"
#include "graphs/graphfile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader refuses larger files before reading them.
    if (static_cast<qint64>(size) > GraphFile::kMaxDataFileBytes)
        return 0;
    GraphFile::GraphData first;
    // Inputs the parser refuses throw ZorlError and end the run; only data that was read goes
    // through the round.
    try {
        first = GraphFile::parseDataLines(fuzz::linesOf(data, size), QStringLiteral("fuzz.gda"));
    } catch (const ZorlError&) {
        return 0;
    }
    // Both passes are written the same way with the same path, so the two results can be compared
    // line for line at the end.
    const auto write = [](const GraphFile::GraphData& d) {
        return GraphFile::dataLines(QStringLiteral("/x/fuzz.gda"), d.plugCode, d.settings,
                                    d.samples, d.samplePeriodUs);
    };
    const QStringList written = write(first);
    // The written file has a fixed length: 211 lines, plus one when a sample period is set.
    FUZZ_CHECK(written.size() == (first.samplePeriodUs ? 212 : 211));
    GraphFile::GraphData second;
    try {
        second = GraphFile::parseDataLines(fuzz::throughFile(written), QStringLiteral("fuzz.gda"));
    } catch (const ZorlError&) {
        // Reaching this means the writer made text the reader refuses; negating a string literal
        // is false, so the check fails and shows the text.
        FUZZ_CHECK(!"what was written is read");
    }
    const GraphSettings& a = first.settings;
    const GraphSettings& b = second.settings;
    FUZZ_CHECK(first.plugCode == second.plugCode && a.timeBase == b.timeBase);
    FUZZ_CHECK(a.triggerLevel == b.triggerLevel && a.triggerFlags == b.triggerFlags);
    FUZZ_CHECK(a.channelAddress == b.channelAddress && a.vartyp == b.vartyp);
    FUZZ_CHECK(first.samplePeriodUs == second.samplePeriodUs);
    // Only the first four channel names and factors are compared.
    for (int n = 0; n < 4; ++n) {
        FUZZ_CHECK(a.zuord.varname[n] == b.zuord.varname[n]);
        // Factors keep 5 significant digits.
        FUZZ_CHECK(std::fabs(a.zuord.gnormierung[n] - b.zuord.gnormierung[n]) <=
                   std::fabs(a.zuord.gnormierung[n]) * 1e-4);
    }
    // Samples keep 15.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < SampleBuffer::kPlotted; ++i)
            FUZZ_CHECK(std::fabs(first.samples.rows[row][i] - second.samples.rows[row][i]) <=
                       first.samples.rows[row][i] * 1e-14);
    // Writing the reread data must give the very same lines, so a second round changes nothing.
    FUZZ_CHECK(write(second) == written);
    return 0;
}
