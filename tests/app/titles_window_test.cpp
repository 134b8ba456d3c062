// Every column title of the grid windows fits the width its column is
// given, in the font the program chooses.
#include "appfixture.h"

#include "app/windowregistry.h"
#include "catalogs/tvariablenreadform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "common/stringgrid.h"
#include "common/stringgridheader.h"
#include "values/tanzeigeform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Test fixture joining gtest with AppFixture, which supplies main() and forms for opening the
// program's windows.
class Titles : public ::testing::Test, public AppFixture {
  protected:
    // Adds a fresh window of the given kind through the registry and takes its widget's grid; a
    // null result lets callers fail with ASSERT_NE instead of dereferencing a failed add.
    StringGrid* valueGrid(WindowKind kind) {
        WorkingWindow* w = main().registry().add(kind, start.path() + "/");
        return w ? static_cast<Tanzeigeform*>(w->widget())->grid() : nullptr;
    }
};

// One expected column: the key into the test's grid map, the column index, the title expected in
// row 0 and the designed pixel width.
struct Column {
    const char* window;
    int col;
    const char* title;
    int width;
};

// The designed layouts. The one title no legible font fits is left out:
// "description type" in 40 pixels.
const Column columns[] = {
    {"display", 0, "address", 50},
    {"display", 1, "variable", 150},
    {"display", 2, "value", 50},
    {"display", 4, "scaling value", 70},
    {"display", 5, "comment", 95},
    {"parameter", 0, "address", 50},
    {"parameter", 1, "variable", 150},
    {"parameter", 2, "value", 50},
    {"parameter", 3, "input value", 60},
    {"parameter", 4, "y/n", 30},
    {"parameter", 6, "scaling value", 70},
    {"parameter", 7, "comment", 95},
    {"varlist", 0, "nr.", 30},
    {"varlist", 1, "adress", 50},
    {"varlist", 2, "variable", 150},
    {"varlist", 3, "scaling value", 100},
    {"zuvarlist", 0, "Address", 50},
    {"zuvarlist", 1, "Variable", 150},
    {"zuvarlist", 2, "Offset", 40},
    {"zuvarlist", 3, "Extended name", 120},
    {"zuvarlist", 4, "Scaling value", 100},
    {"addresses", 0, "nr", 50},
    {"addresses", 1, "adress", 100},
};

} // namespace

TEST_F(Titles, EveryTitleFitsItsColumnInTheProgramsFont) {
    forms->variablenreadform().show();
    // Keys must match every Column::window string, since grids.at throws on a key that is missing.
    const std::map<std::string, StringGrid*> grids{
        {"display", valueGrid(WindowKind::Display)},
        {"parameter", valueGrid(WindowKind::Parameter)},
        {"varlist", forms->varlistform().grid()},
        {"zuvarlist", forms->zuvarlistform().grid()},
        {"addresses", forms->variablenreadform().grid()},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(std::string(c.window) + " " + c.title);
        StringGrid* grid = grids.at(c.window);
        ASSERT_NE(grid, nullptr);
        // Title and width are checked before the fit, so a changed layout fails here rather than
        // as a misleading font result.
        ASSERT_EQ(grid->cell(c.col, 0), c.title);
        ASSERT_EQ(grid->colWidth(c.col), c.width);
        auto* header = qobject_cast<StringGridHeader*>(grid->horizontalHeader());
        ASSERT_NE(header, nullptr);
        // The fixed column's title is drawn in the corner, in the same room.
        const int room = header->titleRoom(c.width);
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(c.title), room)
            << "in " << header->font().toString().toStdString();
    }
}

// The title that cannot fit shows whole where the pointer rests on it.
TEST_F(Titles, ACutTitleShowsWholeInItsTooltip) {
    // Column 3 of this grid holds "description type", the title left out of the layout list
    // because it cannot fit in 40 pixels.
    StringGrid* grid = valueGrid(WindowKind::Display);
    ASSERT_NE(grid, nullptr);
    grid->window()->show();
    QHeaderView* header = grid->horizontalHeader();
    // Sends a tooltip help event 5 pixels into the column's section at mid-height straight to the
    // header viewport, and returns the shown tip's text or an empty string when none is visible.
    auto tipAt = [&](int col) {
        const QPoint pos(header->sectionViewportPosition(col) + 5, header->height() / 2);
        QHelpEvent event(QEvent::ToolTip, pos, header->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(header->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // "value" fits its 50 pixels, so the header shows no tip for it.
    EXPECT_EQ(tipAt(2), "") << "a title that fits needs none";
    EXPECT_EQ(tipAt(3), "description type");
}
