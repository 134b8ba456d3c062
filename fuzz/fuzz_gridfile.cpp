// Grid files (window contents, ".anz", ".ein"): records of any length, counts
// of any size. Loading gives the grid the file describes or an error that
// leaves the grid as it was; what loaded stores and loads back the same.

#include "common/errorreport.h"
#include "fuzzinput.h"
#include "values/gridfile.h"
#include "values/valuegridlayout.h"

namespace {

// Storing turns TABs and line breaks inside a cell into blanks.
GridData asStored(GridData grid) {
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) {
            QString text = grid.cell(c, r);
            if (r > 0)
                text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            grid.setCell(c, r, text);
        }
    return grid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool damaged = false;
    const QStringList lines = GridFile::decode(fuzz::bytesOf(data, size), &damaged);
    FUZZ_CHECK(static_cast<size_t>(lines.size()) * 4 <= size);
    // Records hold bytes, so the decoded lines encode and decode to themselves.
    bool again = true;
    FUZZ_CHECK(GridFile::decode(GridFile::encode(lines), &again) == lines);
    FUZZ_CHECK(!again);

    for (WindowKind kind : {WindowKind::Display, WindowKind::Parameter}) {
        GridData grid = ValueGridLayout::defaultGrid(kind);
        const GridData before = grid;
        try {
            GridFile::applyLines(grid, lines);
        } catch (const ZorlError& e) {
            FUZZ_CHECK(!e.text().isEmpty());
            FUZZ_CHECK(grid == before);
            continue;
        }
        FUZZ_CHECK(grid.rowCount() >= 2 && grid.colCount() >= 2);
        GridData back = ValueGridLayout::defaultGrid(kind);
        GridFile::applyLines(back, GridFile::decode(GridFile::encode(GridFile::linesOf(grid))));
        FUZZ_CHECK(back == asStored(grid));
    }
    return 0;
}
