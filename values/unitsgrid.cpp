/*
 * Converts between units.txt lines, the grid the units dialog edits and a Units::Table. toGrid
 * keeps every entry line except the period line, damaged ones too, splitting the raw text without
 * checking it. toTable rebuilds each non-empty row as "type;scaling;unit" and checks it with
 * Units::parseValue. It stops at the first bad row or a bad period and reports its row.
 */
#include "unitsgrid.h"

#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/textfile.h"

namespace UnitsGrid {

namespace {

// Skips blank lines and '#' lines as parseLines does, but also drops lines without '=', which
// parseLines lists as damage.
bool isEntryLine(const QString& line) {
    const QString t = line.trimmed();
    return !t.isEmpty() && !t.startsWith(u'#') && line.contains(u'=');
}

// Case-insensitive, as parseLines compares the key.
bool isPeriodLine(const QString& line) {
    return KeyValueList::keyOf(line).trimmed().compare(QLatin1String(Units::kSamplePeriodKey),
                                                       Qt::CaseInsensitive) == 0;
}

} // namespace

GridData toGrid(const QStringList& fileLines, int spareRows) {
    QList<QStringList> rows;
    for (const QString& line : fileLines) {
        if (!isEntryLine(line) || isPeriodLine(line))
            continue;
        const QStringList fields = KeyValueList::valueOf(line).split(u';');
        // Missing fields come out empty, so "x=D" gives type "D" with an empty scaling and unit.
        rows.append({KeyValueList::keyOf(line).trimmed(), fields.value(0).trimmed(),
                     fields.value(1).trimmed(), fields.mid(2).join(u';').trimmed()});
    }
    // One header row, the entries and the spare rows: 3 entries with 20 spare give 24 rows.
    GridData grid(ColumnCount, 1 + static_cast<int>(rows.size()) + spareRows);
    grid.setRow(0, {QString(), QStringLiteral("variable"), QStringLiteral("type"),
                    QStringLiteral("scaling value"), QStringLiteral("unit")});
    grid.setColWidth(0, 30);
    grid.setColWidth(Name, 150);
    grid.setColWidth(Type, 40);
    grid.setColWidth(Scaling, 90);
    grid.setColWidth(Unit, 70);
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Every row is numbered, spare ones too, matching the "row %1" in errors.
        grid.setCell(0, r, QString::number(r));
        if (r <= rows.size())
            for (int c = Name; c < ColumnCount; ++c)
                grid.setCell(c, r, rows[r - 1][c - Name]);
    }
    return grid;
}

QString periodText(const QStringList& fileLines) {
    // The first period line's text is returned trimmed but unchecked, so an invalid one can be
    // mended in the field.
    for (const QString& line : fileLines)
        if (isEntryLine(line) && isPeriodLine(line))
            return KeyValueList::valueOf(line).trimmed();
    return {};
}

Result toTable(const GridData& grid, const QString& periodText) {
    Units::Table table;
    const QString period = periodText.trimmed();
    // An empty period leaves it unset; an invalid one fails with row 0.
    if (!period.isEmpty()) {
        const auto us = parseIntText(period);
        if (!us || *us < 1)
            return {std::nullopt,
                    QStringLiteral("'%1' is not a sample period in microseconds").arg(period), 0};
        table.setSamplePeriodUs(*us);
    }
    QList<Units::Entry> entries;
    QList<int> rows;
    for (int r = 1; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = Name; c < ColumnCount; ++c)
            cells << TextFile::oneLine(grid.cell(c, r)).trimmed();
        if (cells.join(QString()).isEmpty())
            continue;
        const auto fail = [r](const QString& reason) {
            return Result{std::nullopt, QStringLiteral("row %1: %2").arg(r).arg(reason), r};
        };
        // A ";" would move the fields after it.
        if (cells[Type - Name].contains(u';'))
            return fail(QStringLiteral("unknown description type '%1'").arg(cells[Type - Name]));
        if (cells[Scaling - Name].contains(u';'))
            return fail(QStringLiteral("'%1' is not a scaling value").arg(cells[Scaling - Name]));
        const Units::Parsed p =
            Units::parseValue(cells[0], cells[Type - Name] + u';' + cells[Scaling - Name] + u';' +
                                            cells[Unit - Name]);
        if (!p.entry)
            return fail(p.reason);
        // Unlike parseLines, which quietly keeps the first line, a repeated name in any case is
        // refused. For example, a repeat in row 5 of a name from row 2 reads "row 5: N_IST is in
        // row 2 too".
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].name.compare(p.entry->name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("%1 is in row %2 too").arg(p.entry->name).arg(rows[i]));
        entries.append(*p.entry);
        rows.append(r);
    }
    // setEntries builds the lookup; the period set above is kept.
    table.setEntries(entries);
    return {table, {}, 0};
}

} // namespace UnitsGrid
