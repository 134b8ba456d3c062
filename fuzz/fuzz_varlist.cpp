// varlist.txt: any number of lines of any text. Checks the pairing of names
// and scaling values against the rule written out plainly, and that the
// catalog built from the rows finds every name.

#include "catalogs/catalog.h"
#include "catalogs/varlist.h"
#include "fuzzinput.h"

#include <array>
#include <map>

namespace {

// Names ordered without regard to letter case.
struct CaseInsensitiveLess {
    bool operator()(QStringView a, QStringView b) const {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

// The rule as stated: each of the first 255 lines gets the scaling value of
// the first line of the whole file that has an "=" and the same name. One
// pass keeps the first value of each name, so that a long input costs what
// the reader costs and not its square.
QList<varlist::Line> plainPairing(const QStringList& lines) {
    std::map<QStringView, QStringView, CaseInsensitiveLess> first;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            first.try_emplace(QStringView(line).left(eq), QStringView(line).mid(eq + 1));
    }
    QList<varlist::Line> result;
    for (qsizetype i = 0; i < lines.size() && i < varlist::dataRows; ++i) {
        varlist::Line line;
        const qsizetype eq = lines[i].indexOf(u'=');
        line.name = eq < 0 ? QString() : lines[i].left(eq);
        if (const auto it = first.find(line.name); it != first.end())
            line.scaling = it->second.toString();
        result.append(line);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    // Loading pairs the lines; what it put into the grid is checked below.
    const QList<varlist::Line> paired = plainPairing(lines);

    // The empty grid does not depend on the input: made once, copied cheaply.
    static const GridData empty = varlist::createGrid();
    GridData grid = empty;
    varlist::loadLines(grid, lines);
    FUZZ_CHECK(grid.rowCount() == varlist::rowCount);
    for (int i = 0; i < varlist::dataRows; ++i) {
        const varlist::Line none;
        const varlist::Line& line = i < paired.size() ? paired[i] : none;
        FUZZ_CHECK(grid.cell(varlist::colName, i + 1) == line.name);
        FUZZ_CHECK(grid.cell(varlist::colScaling, i + 1) == line.scaling);
    }

    // Addresses from the input's own bytes; every row's name finds an entry.
    std::array<uint16_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t>(i < size ? data[i] * 2 : i);
    // At most one row past the input's lines: those rows are all alike, and
    // each costs as much as a line of input.
    const int count = size > 0 ? std::min<int>(data[0], static_cast<int>(lines.size()) + 1) : 0;
    const QStringList catalog = varlist::buildCatalog(grid, table, count);
    FUZZ_CHECK(catalog.size() == std::min(count, varlist::dataRows));
    // Rows past the input's lines have no name: looking those up again and
    // again would only cost time.
    for (int r = 1; r <= catalog.size() && r <= paired.size(); ++r) {
        const QString name = grid.cell(varlist::colName, r);
        if (name.contains(u'=') || name.contains(u'['))
            continue; // such a name cannot be looked up as itself
        FUZZ_CHECK(catalogLookup(catalog, name).found);
    }
    return 0;
}
