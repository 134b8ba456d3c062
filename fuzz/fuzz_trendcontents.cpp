// Trend window contents files: any bytes give what can be read, and what is
// written reads back the same.
#include "fuzzinput.h"
#include "trend/trendcontents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Contents files are small; 1 MB of junk must still load.
    if (size > 1024 * 1024 + 1024)
        return 0;
    const TrendContents first = TrendContents::fromLines(fuzz::linesOf(data, size));
    FUZZ_CHECK(first.variables.size() <= TrendContents::kMaxVariables);
    const QStringList written = first.lines();
    const TrendContents second = TrendContents::fromLines(fuzz::throughFile(written));
    FUZZ_CHECK(second.lines() == written);
    return 0;
}
