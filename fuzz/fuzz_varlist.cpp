// varlist.txt: any number of lines of any text. Checks the pairing of names
// and scaling values against the rule written out plainly, and that the
// catalog built from the rows finds every name.

#include "catalogs/catalog.h"
#include "catalogs/varlist.h"
#include "fuzzinput.h"

#include <array>

namespace {

// The rule as stated: each of the first 255 lines gets the scaling value of
// the first line of the whole file that has an "=" and the same name.
QList<varlist::Line> plainPairing(const QStringList& lines) {
    QList<varlist::Line> result;
    for (qsizetype i = 0; i < lines.size() && i < varlist::dataRows; ++i) {
        varlist::Line line;
        const qsizetype eq = lines[i].indexOf(u'=');
        line.name = eq < 0 ? QString() : lines[i].left(eq);
        for (const QString& other : lines) {
            const qsizetype oeq = other.indexOf(u'=');
            if (oeq >= 0 &&
                QStringView(other).left(oeq).compare(line.name, Qt::CaseInsensitive) == 0) {
                line.scaling = other.mid(oeq + 1);
                break;
            }
        }
        result.append(line);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    const QList<varlist::Line> paired = varlist::pairLines(lines);
    FUZZ_CHECK(paired == plainPairing(lines));

    GridData grid = varlist::createGrid();
    varlist::loadLines(grid, lines);
    FUZZ_CHECK(grid.rowCount() == varlist::rowCount);
    for (int i = 0; i < paired.size(); ++i) {
        FUZZ_CHECK(grid.cell(varlist::colName, i + 1) == paired[i].name);
        FUZZ_CHECK(grid.cell(varlist::colScaling, i + 1) == paired[i].scaling);
    }

    // Addresses from the input's own bytes; every row's name finds an entry.
    std::array<uint16_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t>(i < size ? data[i] * 2 : i);
    const int count = size > 0 ? data[0] : 0;
    const QStringList catalog = varlist::buildCatalog(grid, table, count);
    FUZZ_CHECK(catalog.size() == std::min(count, varlist::dataRows));
    for (int r = 1; r <= catalog.size(); ++r) {
        const QString name = grid.cell(varlist::colName, r);
        if (name.contains(u'=') || name.contains(u'['))
            continue; // such a name cannot be looked up as itself
        FUZZ_CHECK(catalogLookup(catalog, name).found);
    }
    return 0;
}
