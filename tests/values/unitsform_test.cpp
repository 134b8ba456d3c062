/*
 * Tests the units dialog, which shows units.txt as a grid with a sample-period field. On Save it
 * checks every row, writes the file and accepts, or warns about the first bad row and writes
 * nothing. ScriptedDialogs records the warnings instead of showing them.
 */
#include "values/tunitsform.h"

#include "common/scripteddialogs.h"
#include "common/stringgrid.h"
#include "common/textfile.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, and fileBytes returns "(none)" when units.txt was never
// written.
struct UnitsFormFixture {
    UnitsFormFixture() { folder = dir.path() + "/"; }
    QByteArray fileBytes() const {
        QFile f(folder + "units.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QTemporaryDir dir;
    QString folder;
    ScriptedDialogs dialogs;
};

TEST(Unitsform, SaveWritesTheTableAndThePeriod) {
    UnitsFormFixture f;
    TextFile::writeLines(f.folder + "units.txt", {"@sample_period_us=1000", "n_ist=N;3000;rpm"});
    Tunitsform form(f.folder);
    EXPECT_EQ(form.objectName(), "unitsform");
    StringGrid* grid = form.grid();
    EXPECT_EQ(grid->rowCells(1), (QStringList{"1", "n_ist", "N", "3000", "rpm"}));
    // A header row and one entry are followed by the spare rows for new entries, so row 3 can be
    // filled in directly.
    EXPECT_EQ(grid->rowCount(), 2 + Tunitsform::kSpareRows);
    EXPECT_EQ(form.periodEdit()->text(), "1000");

    grid->setRowCells(3, {"3", "i_ist_u", "N", "50", "A"});
    form.periodEdit()->setText("250");
    form.saveButton()->click();
    EXPECT_TRUE(f.dialogs.shown().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(f.fileBytes(), "@sample_period_us=250\r\nn_ist=N;3000;rpm\r\ni_ist_u=N;50;A\r\n");
}

// Saving stops at the unknown type "Q". The warning names grid row 4 and selects it, the dialog
// stays open, and Cancel then rejects it without writing.
TEST(Unitsform, ARowThatCannotBeAnEntryIsNamedAndNothingIsWritten) {
    UnitsFormFixture f;
    Tunitsform form(f.folder);
    StringGrid* grid = form.grid();
    grid->setRowCells(1, {"1", "n_ist", "N", "3000", "rpm"});
    grid->setRowCells(4, {"4", "n_soll", "Q", "3000", "rpm"});
    form.saveButton()->click();
    ASSERT_EQ(f.dialogs.shown().size(), 1);
    EXPECT_EQ(f.dialogs.shown()[0].kind, ScriptedDialogs::Kind::Warning);
    EXPECT_EQ(f.dialogs.shown()[0].text, "row 4: unknown description type 'Q'");
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(f.fileBytes(), "(none)");

    form.cancelButton()->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(f.fileBytes(), "(none)");
}

} // namespace
