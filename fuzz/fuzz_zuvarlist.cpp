// zuvarlist.txt: counts of any size, lines of any text. Reading gives the
// table the file describes or an error that leaves the table as it was; a
// table read writes and reads back the same.

#include "catalogs/zuvarlist.h"
#include "common/errorreport.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    GridData grid = zuvarlist::createGrid();
    const GridData before = grid;
    try {
        zuvarlist::readLines(grid, lines);
    } catch (const ZorlError& e) {
        FUZZ_CHECK(!e.text().isEmpty());
        FUZZ_CHECK(grid == before);
        return 0;
    }
    FUZZ_CHECK(grid.rowCount() >= 2 && grid.colCount() >= 2);
    FUZZ_CHECK(grid.rowCount() <= lines.size());
    GridData back = zuvarlist::createGrid();
    zuvarlist::readLines(back, fuzz::throughFile(zuvarlist::writeLines(grid)));
    FUZZ_CHECK(back == grid);
    return 0;
}
