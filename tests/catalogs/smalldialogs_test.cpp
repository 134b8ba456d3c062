/*
 * Tests three small dialogs by queueing a zero-delay timer before `exec` or `ask`. The timer fires
 * only once the modal loop runs, so its callback sees the dialog shown, checks it, and then ends
 * the loop with a click, a key or close. The address form is also filled while hidden and checked
 * after it closes. For the title dialog, `ask` returns the edited text or nullopt, depending on
 * which button was pressed last.
 */
#include "catalogs/taboutbox.h"
#include "catalogs/ttitelform.h"
#include "catalogs/tvariablenreadform.h"
#include "common/stringgrid.h"

#include "qtprinters.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(Variablenreadform, FillForCountAndForNoAddresses) {
    Tvariablenreadform form;
    EXPECT_EQ(form.windowTitle(), "address of variables");
    // Only the first count entries of the 256-entry table are read. With 3 entries the grid has a
    // header row, three rows of four-digit hex addresses and one empty row, so rowCount is 3 + 2 =
    // 5.
    std::array<uint16_t, 256> table{};
    table[0] = 0x0010;
    table[1] = 0x0012;
    table[2] = 0x0100;
    form.fillAddresses(3, table); // while hidden
    EXPECT_EQ(form.label()->text(), "count of adress: 3");
    StringGrid* grid = form.grid();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->rowCells(1), QStringList({"1", "0010"}));
    EXPECT_EQ(grid->rowCells(3), QStringList({"3", "0100"}));
    EXPECT_EQ(grid->rowCells(4), QStringList({"", ""}));

    // Showing sets the two columns up again, whatever became of them.
    grid->setColCount(3);
    grid->setCell(0, 0, "x");
    grid->setCell(1, 0, "y");
    grid->setColWidth(0, 20);
    grid->setColWidth(1, 30);
    // This runs inside `exec`'s loop. Showing has rebuilt the two columns, their titles and their
    // 50 and 100 widths, and the filled rows survive; clicking Button1 then ends `exec`.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(grid->colCount(), 2);
        EXPECT_EQ(grid->rowCells(0), QStringList({"nr", "adress"}));
        EXPECT_EQ(grid->colWidth(0), 50);
        EXPECT_EQ(grid->colWidth(1), 100);
        EXPECT_EQ(grid->rowCells(3), QStringList({"3", "0100"}));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    form.exec();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(grid->rowCells(2), QStringList({"2", "0012"})); // survives closing

    // A count of 0 still leaves the header and one empty row: 0 + 2 = 2.
    form.fillAddresses(0, table);
    EXPECT_EQ(form.label()->text(), "count of adress: 0");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->rowCells(1), QStringList({"", ""}));
}

TEST(Titelform, AcceptedFlagProtocol) {
    Ttitelform dialog;
    EXPECT_EQ(dialog.windowTitle(), "change title");
    // Queues `action` to run inside `ask`'s modal loop after checking that the edit is prefilled
    // with `current`, and returns whatever `ask` returns.
    const auto answer = [&](const QString& current, auto&& action) {
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.edit()->text(), current);
            action();
        });
        return dialog.ask(current);
    };

    EXPECT_EQ(answer("display window1",
                     [&] {
                         dialog.edit()->setText("pump");
                         QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
                     }),
              QString("pump"));
    // The close box leaves the flag of the last button press.
    EXPECT_EQ(answer("pump",
                     [&] {
                         // The previous answer was an accept, so closing with an empty edit still
                         // returns the text, here "".
                         dialog.edit()->setText("");
                         dialog.close();
                     }),
              QString(""));
    EXPECT_EQ(answer("pump",
                     [&] {
                         dialog.edit()->setText("other");
                         QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
                     }),
              std::nullopt);
    // The previous press was Cancel, so closing returns nullopt and the flag stays false.
    EXPECT_EQ(answer("pump", [&] { dialog.close(); }), std::nullopt);
    EXPECT_FALSE(dialog.acceptedFlag());
}

TEST(Titelform, AnAcceptedTitleIsOneLine) {
    Ttitelform dialog;
    QTimer::singleShot(0, &dialog, [&] {
        // CR, LF and tab are dropped rather than replaced, so the pieces join with nothing between
        // them.
        dialog.edit()->setText("drive\r\nleft=-5000\tx");
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ask("display window1"), QString("driveleft=-5000x"));
}

TEST(AboutBox, ShowsVersionAndClosesWithOk) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "Info");
    bool versionShown = false;
    for (const QLabel* label : box.findChildren<QLabel*>())
        versionShown |= label->text() == "Version: 1.06(9.12..2005)";
    EXPECT_TRUE(versionShown);
    // Return presses the default button, so `exec` ends with Accepted.
    QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}
