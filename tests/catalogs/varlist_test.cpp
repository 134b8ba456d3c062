/*
 * Tests the varlist functions. `pairLines` and `loadLines` turn varlist.txt lines into grid rows,
 * `buildCatalog` pairs rows with a controller's address table into "name=address;scaling" lines,
 * and other functions search, sort and add index entries. The grid keeps a header at row 0, data
 * rows from 1, and the columns colNr, colAddress, colName and colScaling. `RowLines` records which
 * file line each row came from. That lets sorting and index entries be undone by
 * `restoreFileOrder`, and lets a later `buildCatalog` pair each row with its own line's table
 * entry.
 */
#include "catalogs/catalog.h"
#include "catalogs/varlist.h"

#include "qtprinters.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace varlist;

namespace {

// Returns the first data row whose name equals `name` exactly, or -1. Row 0 is skipped as the
// header.
int rowNamed(const GridData& grid, const QString& name) {
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(colName, r) == name)
            return r;
    }
    return -1;
}

// `rows[i]` fills data row i + 1 from column 1 on, in the order address, name, scaling. Column 0
// stays as `createGrid` left it.
GridData gridWithRows(const QList<QStringList>& rows) {
    GridData grid = createGrid();
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c)
            grid.setCell(c + 1, i + 1, rows[i][c]);
    return grid;
}

// The entries are copied to the front; the rest of the 256 stay zero.
std::array<uint16_t, 256> table(std::initializer_list<uint16_t> entries) {
    std::array<uint16_t, 256> t{};
    std::copy(entries.begin(), entries.end(), t.begin());
    return t;
}

} // namespace

TEST(VarlistPairing, NamesAndScalingByFirstLineOfTheName) {
    struct Case {
        QStringList lines;
        QList<Line> rows;
    };
    // "v=1=2" splits at the first "=". "X=2" keeps its name but takes the scaling "1" of the
    // earlier "x=1". A line with no "=" gets an empty name and the scaling of a line beginning
    // with "=", or "" if there is none.
    const Case cases[] = {
        {{"a=1", "=2", "b"}, {{"a", "1"}, {"", "2"}, {"", "2"}}},
        {{"a=1", "b"}, {{"a", "1"}, {"", ""}}},
        {{"x=1", "X=2"}, {{"x", "1"}, {"X", "1"}}},
        // A line without "=" takes the scaling of a later line beginning with "=".
        {{"b", "=7"}, {{"", "7"}, {"", "7"}}},
        {{"v=1=2", "", "w="}, {{"v", "1=2"}, {"", ""}, {"w", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairLines(c.lines), c.rows) << c.lines.join('|').toStdString();
}

// A file of many lines costs one pass, not one per used line: pairing may
// take a few times a plain walk over the lines, not hundreds.
TEST(VarlistPairing, OnePassOverALongFile) {
    QStringList lines(300000);
    lines[100] = "x=1";
    lines[250000] = "=2"; // the scaling value of every line without "="
    auto fastest = [](auto&& run) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            run();
            best = std::min(best, double(t.nsecsElapsed()) / 1e9);
        }
        return best;
    };
    qsizetype seen = 0;
    // Summing into `seen`, and checking it below, keeps the plain walk's result in use.
    const double walk = fastest([&] {
        for (const QString& line : lines)
            seen += line.indexOf(u'=') + 1;
    });
    QList<Line> rows;
    const double pairing = fastest([&] { rows = pairLines(lines); });
    ASSERT_EQ(rows.size(), 255);
    EXPECT_EQ(rows[0], (Line{"", "2"}));
    EXPECT_EQ(rows[100], (Line{"x", "1"}));
    EXPECT_GT(seen, 0);
    // Each time is the best of three runs; pairing may take up to 30 walks plus 2 ms.
    EXPECT_LT(pairing, 30 * walk + 0.002) << pairing << " s against a walk of " << walk << " s";
}

TEST(VarlistLoad, UsesAtMost255LinesAndResetsTheRowCount) {
    GridData grid = createGrid();
    // The extra row makes 257. `loadLines` sets the count back to 256, the header plus 255 rows,
    // and renumbers colNr.
    grid.insertRow(5); // as an index entry would
    grid.setCell(colAddress, 3, "00042");
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QString("v%1=%1").arg(i);
    loadLines(grid, lines);
    EXPECT_EQ(grid.rowCount(), 256);
    EXPECT_EQ(grid.cell(colName, 255), "v255");
    EXPECT_EQ(grid.cell(colScaling, 255), "255");
    EXPECT_EQ(grid.cell(colNr, 255), "255");
    EXPECT_EQ(grid.cell(colAddress, 3), "00042"); // addresses are not touched

    // A shorter file leaves the rows after it as they were.
    loadLines(grid, {"a=1"});
    EXPECT_EQ(grid.cell(colName, 1), "a");
    EXPECT_EQ(grid.cell(colName, 2), "v2");
}

TEST(VarlistCatalog, BuildsFromTheAddressTableByPosition) {
    GridData grid = gridWithRows({{"", "a", "1"}, {"", "b", "2"}, {"", "c", "3"}, {"x", "d", "4"}});
    // Count 3 pairs rows 1 to 3 with the first three entries, written as five hex digits: 0x0012
    // becomes "00012". Each pair gives one "name=address;scaling" line.
    const QStringList catalog = buildCatalog(grid, table({0x0010, 0x0012, 0x0100}), 3);
    EXPECT_EQ(catalog, QStringList({"a=00010;1", "b=00012;2", "c=00100;3"}));
    EXPECT_EQ(grid.cell(colAddress, 2), "00012");
    EXPECT_EQ(grid.cell(colAddress, 4), "x"); // beyond count

    const CatalogHit hit = catalogLookup(catalog, "B");
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.address, "00012");
    EXPECT_EQ(hit.scaling, "2");

    // Count 0 yields no catalog and writes no address; 300 is capped at 255 lines.
    EXPECT_TRUE(buildCatalog(grid, table({}), 0).isEmpty());
    EXPECT_EQ(grid.cell(colAddress, 1), "00010"); // count 0 leaves the grid alone
    EXPECT_EQ(buildCatalog(grid, table({}), 300).size(), 255);
}

TEST(CatalogLookup, NameBeforeTheBracketFirstMatchWins) {
    const QStringList catalog{"speed=001A0;2,5", "SPEED=00200;1", "raw=00300", "odd=a;b;c"};
    struct Case {
        const char* reference;
        bool found;
        const char* address;
        const char* scaling;
    };
    // Only the part before "[" is compared, ignoring case, and the first line wins, so
    // "Speed[3].low" finds "speed", not "SPEED". The address ends at the first ";", and the rest
    // is the scaling: "a;b;c" gives "a" and "b;c". A prefix such as "spee" is no match.
    const Case cases[] = {
        {"speed", true, "001A0", "2,5"},
        {"Speed[3].low", true, "001A0", "2,5"},
        {"speed[x]", true, "001A0", "2,5"},
        {"raw", true, "00300", ""},
        {"odd", true, "a", "b;c"},
        {"spee", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const CatalogHit hit = catalogLookup(catalog, c.reference);
        EXPECT_EQ(hit.found, c.found) << c.reference;
        EXPECT_EQ(hit.address, c.address) << c.reference;
        EXPECT_EQ(hit.scaling, c.scaling) << c.reference;
    }
}

TEST(VarlistSearch, PrefixOrAnywhereAndWrapsAround) {
    GridData grid = gridWithRows({{"", "speed"}, {"", "torque"}, {"", "maxspeed"}});
    int row = 1;
    // The search starts after `row` and wraps past the end. From row 1, "sp" matches neither
    // "torque" nor "maxspeed" as a prefix, so it comes back to row 1.
    EXPECT_TRUE(search(grid, "sp", row));
    EXPECT_EQ(row, 1); // starts after row 1, wraps past the end back to it
    EXPECT_TRUE(search(grid, "sp", row));
    EXPECT_EQ(row, 1);

    row = 1;
    EXPECT_TRUE(search(grid, "*sp", row));
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(search(grid, "*sp", row));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(search(grid, "*sp", row));
    EXPECT_EQ(row, 3);

    row = 2;
    EXPECT_FALSE(search(grid, "Sp", row)); // letter case counts
    EXPECT_FALSE(search(grid, "", row));
}

TEST(VarlistOrders, RowsKeepTheirOwnAddressAndScaling) {
    GridData grid = gridWithRows(
        {{"00030", "b", "3"}, {"00010", "a", "1"}, {"00020", "B", "2"}, {"00040", "a", "4"}});
    // Keeps the header and the four filled rows, so the sort works on just these.
    grid.setRowCount(5);
    // Names order by character code, so "B" comes before "a". Whole rows move except column 0, and
    // each duplicate "a" keeps its own address and scaling.
    sortByName(grid);
    const QStringList names{grid.cell(colName, 1), grid.cell(colName, 2), grid.cell(colName, 3),
                            grid.cell(colName, 4)};
    EXPECT_EQ(names, QStringList({"B", "a", "a", "b"}));
    EXPECT_EQ(grid.row(1), QStringList({"1", "00020", "B", "2"})); // column 0 unchanged
    EXPECT_EQ(grid.cell(colAddress, 2), "00010");
    EXPECT_EQ(grid.cell(colAddress, 3), "00040"); // a duplicate keeps its own address
    EXPECT_EQ(grid.cell(colScaling, 4), "3");

    // Ordered by address: 00010 "a" first, then 00020 "B", up to 00040.
    sortByAddress(grid);
    EXPECT_EQ(grid.cell(colName, 1), "a");
    EXPECT_EQ(grid.cell(colName, 2), "B");
    EXPECT_EQ(grid.cell(colAddress, 4), "00040");
}

// Rows reordered in any way, then a connection to a controller with other
// addresses: each row gets the table entry of its own varlist.txt line, and
// the catalog stays in file order, so that of "x" and "X" the file's first
// is the one a lookup finds.
TEST(VarlistCatalog, PairsByEachRowsLineWhateverTheOrder) {
    const QStringList file{"d=1", "x=2", "b=3", "X=4", "a=5"};
    struct Case {
        const char* what;
        std::function<void(GridData&, RowLines&)> reorder;
    };
    const Case cases[] = {
        {"file order", [](GridData&, RowLines&) {}},
        {"alphabetic", [](GridData& g, RowLines& l) { sortByName(g, &l); }},
        {"by address, then alphabetic",
         [](GridData& g, RowLines& l) {
             sortByAddress(g, &l);
             sortByName(g, &l);
         }},
        {"alphabetic, then an index entry",
         [](GridData& g, RowLines& l) {
             sortByName(g, &l);
             ASSERT_TRUE(addIndexEntry(g, rowNamed(g, "X"), IndexEntry::Index1, &l).inserted);
         }},
        {"alphabetic, then file order again",
         [&file](GridData& g, RowLines& l) {
             sortByName(g, &l);
             restoreFileOrder(g, l);
             loadLines(g, file);
         }},
    };
    // Table entry i goes to file line i, so X gets 00140, yet its scaling is x's "2" from the
    // pairing. A lookup of "X" finds x's earlier line, 00120.
    const QStringList expected{"d=00110;1", "x=00120;2", "b=00130;3", "X=00140;2", "a=00150;5"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridData grid = createGrid();
        RowLines lines = fileOrder();
        loadLines(grid, file);
        // The first build fills in the old addresses before reordering, so that sorting by address
        // and the index entry have addresses to use.
        buildCatalog(grid, table({0x0010, 0x0020, 0x0030, 0x0040, 0x0050}), 5, lines);
        c.reorder(grid, lines);
        // `lines` must keep one entry per grid row, including any inserted index row.
        ASSERT_EQ(lines.size(), grid.rowCount());

        const QStringList catalog =
            buildCatalog(grid, table({0x0110, 0x0120, 0x0130, 0x0140, 0x0150}), 5, lines);
        EXPECT_EQ(catalog, expected);
        EXPECT_EQ(catalogLookup(catalog, "X").address, "00120");
        for (int r = 1; r < grid.rowCount(); ++r) {
            const QString name = grid.cell(colName, r);
            if (name == "X[1]") {
                // With Index1, X's old address 0x40 plus 2 gives "00042".
                EXPECT_EQ(grid.cell(colAddress, r), "00042"); // made from X's address then
                continue;
            }
            const auto line = std::find_if(expected.begin(), expected.end(), [&](const QString& e) {
                return e.startsWith(name + u'=');
            });
            if (line == expected.end())
                continue; // rows past the file
            EXPECT_EQ(grid.cell(colAddress, r), line->section(u'=', 1).section(u';', 0, 0))
                << name.toStdString();
        }
    }
}

TEST(VarlistOrders, FileOrderBringsBackEachRowWithItsAddress) {
    GridData grid = createGrid();
    RowLines lines = fileOrder();
    loadLines(grid, {"d=1", "b=2", "a=3"});
    buildCatalog(grid, table({0x0010, 0x0020, 0x0030}), 3, lines);
    sortByName(grid, &lines);
    ASSERT_TRUE(addIndexEntry(grid, rowNamed(grid, "b"), IndexEntry::Index2, &lines).inserted);
    // The index row makes 257 rows. `restoreFileOrder` removes it and puts each row back at its
    // line, and `lines` equals `fileOrder()` again.
    ASSERT_EQ(grid.rowCount(), 257);
    grid.setCell(colScaling, rowNamed(grid, "a"), "changed");

    restoreFileOrder(grid, lines);
    EXPECT_EQ(grid.rowCount(), 256);
    EXPECT_EQ(lines, fileOrder());
    EXPECT_EQ(grid.row(1), QStringList({"1", "00010", "d", "1"}));
    EXPECT_EQ(grid.row(2), QStringList({"2", "00020", "b", "2"}));
    // a's row as it was sorted, its scaling value changed.
    EXPECT_EQ(grid.row(3), QStringList({"3", "00030", "a", "changed"}));
    EXPECT_EQ(grid.row(4), QStringList({"4", "", "", ""}));
}

TEST(VarlistIndexEntries, InsertCopyOfTheRowWithNewNameAndAddress) {
    GridData grid = gridWithRows({{"00100", "arr", "0,5"}, {"00200", "next", "1"}});
    // Index1 inserts "arr[1]" below row 1 with address 00100 + 2 = 00102 and the same scaling, and
    // reports currentRow -1.
    IndexResult r = addIndexEntry(grid, 1, IndexEntry::Index1);
    ASSERT_TRUE(r.inserted);
    EXPECT_EQ(r.currentRow, -1);
    EXPECT_EQ(grid.rowCount(), 257);
    EXPECT_EQ(grid.row(2), QStringList({"1", "00102", "arr[1]", "0,5"}));
    EXPECT_EQ(grid.cell(colName, 3), "next");

    // An entry whose name or address already exists is refused with a message and no insert.
    r = addIndexEntry(grid, 1, IndexEntry::Index1);
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.message, "variable: arr[1] or adress: 00102 is already existing!");

    // Indexing a name that already has a bracket with Index2 is refused with a message.
    r = addIndexEntry(grid, 2, IndexEntry::Index2);
    EXPECT_EQ(r.message, "variable: arr[1] is already indexing!");

    // PlusOne on "arr[1]" inserts "arr[2]" below it at 00100 + 2 × 2 = 00104 and reports row 3 as
    // current.
    r = addIndexEntry(grid, 2, IndexEntry::PlusOne);
    ASSERT_TRUE(r.inserted);
    EXPECT_EQ(r.currentRow, 3);
    EXPECT_EQ(grid.cell(colName, 3), "arr[2]");
    EXPECT_EQ(grid.cell(colAddress, 3), "00104");

    // Index3 gives 00100 + 6 = 00106 in a new row 2, directly below arr.
    r = addIndexEntry(grid, 1, IndexEntry::Index3);
    ASSERT_TRUE(r.inserted);
    EXPECT_EQ(grid.cell(colAddress, 2), "00106");

    const int rows = grid.rowCount();
    // PlusOne on a name without a bracket does nothing and gives no message.
    r = addIndexEntry(grid, 5, IndexEntry::PlusOne); // "next" has no bracket
    EXPECT_FALSE(r.inserted);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(grid.rowCount(), rows);
}

TEST(VarlistIndexEntries, WithoutAddressUseZeroOrTheIndex) {
    GridData grid = gridWithRows({{"", "a"}, {"", "b"}, {"", "c[5]"}, {"", "d[x]"}});
    // Without an address, an Index entry gets 00000, so the next one clashes on the address even
    // though its name is new.
    EXPECT_TRUE(addIndexEntry(grid, 1, IndexEntry::Index2).inserted);
    EXPECT_EQ(grid.cell(colAddress, 2), "00000");
    const IndexResult clash = addIndexEntry(grid, 3, IndexEntry::Index1);
    EXPECT_EQ(clash.message, "variable: b[1] or adress: 00000 is already existing!");

    // PlusOne without an address takes the old index as the address: "c[5]" becomes "c[6]" at
    // 00005.
    EXPECT_TRUE(addIndexEntry(grid, 4, IndexEntry::PlusOne).inserted);
    EXPECT_EQ(grid.cell(colName, 5), "c[6]");
    EXPECT_EQ(grid.cell(colAddress, 5), "00005");
    // An index that is no integer text counts as 1.
    EXPECT_TRUE(addIndexEntry(grid, 6, IndexEntry::PlusOne).inserted);
    EXPECT_EQ(grid.cell(colName, 7), "d[2]");
    EXPECT_EQ(grid.cell(colAddress, 7), "00001");
}
