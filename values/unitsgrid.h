#pragma once

#include "common/griddata.h"
#include "values/units.h"

#include <QString>
#include <QStringList>
#include <optional>

// The units table as the units dialog edits it: one grid row per line of
// units.txt (name, type, scaling value, unit) and the sample period as text.
namespace UnitsGrid {

enum Column { Name = 1, Type = 2, Scaling = 3, Unit = 4, ColumnCount = 5 };

// The file's entry lines as rows, damaged ones too so that they can be
// mended, followed by spare empty rows.
GridData toGrid(const QStringList& fileLines, int spareRows);
// The first sample period line's text as written; empty without one.
QString periodText(const QStringList& fileLines);

// The table the grid and the period text stand for. Empty rows are left
// out; the first row that cannot be an entry, or a period that is no whole
// number of microseconds from 1 up, gives the error instead.
struct Result {
    std::optional<Units::Table> table;
    QString error;
    int row = 0; // of the error; 0 for the period
};
Result toTable(const GridData& grid, const QString& periodText);

} // namespace UnitsGrid
