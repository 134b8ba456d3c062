// The special function register file: any lines. Every line is one entry
// that writes back as itself; lookups and the section moves stay in the list.

#include "catalogs/spezlist.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    const QList<spezlist::Entry> entries = spezlist::parseLines(lines);
    FUZZ_CHECK(entries.size() == lines.size());
    const int n = static_cast<int>(entries.size());
    for (int i = 0; i < n; ++i) {
        const spezlist::Entry& e = entries[i];
        FUZZ_CHECK(!e.name.contains(u'='));
        FUZZ_CHECK(spezlist::parseLine(e.name + u'=' + e.value) == e);
        const auto found = spezlist::lookup(entries, e.name);
        FUZZ_CHECK(found.has_value());
        if (i < 64) { // the first entry of that name wins
            for (int j = 0; j < n; ++j)
                if (entries[j].name.compare(e.name, Qt::CaseInsensitive) == 0) {
                    FUZZ_CHECK(*found == entries[j].value);
                    break;
                }
        }
    }
    for (int current = -1; current <= n && current < 300; ++current) {
        for (const auto& jump :
             {spezlist::next(entries, current), spezlist::previous(entries, current)})
            if (jump) {
                FUZZ_CHECK(jump->topRow >= 0 && jump->topRow < n);
                FUZZ_CHECK(jump->currentRow >= -1 && jump->currentRow < n);
            }
        if (n > 0 && current >= 0 && current < n) {
            const int down = spezlist::stepDown(entries, current);
            const int up = spezlist::stepUp(entries, current);
            FUZZ_CHECK(down >= 0 && down < n && up >= 0 && up < n);
        }
    }
    return 0;
}
