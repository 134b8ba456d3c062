// The built zorl_mon with a graph data file on its command line: the file
// opens in a recording window of its own, the figures between the cursors
// are in its table, and a cursor moved by a user changes them. The table
// and the fields are read and found as a screen reader does.

#include "desktop.h"
#include "tests/catalogs/qtprinters.h"

#include <QDir>
#include <QThread>

using namespace e2e;

namespace {

// Row numbers of the figures in the table.
enum { DeltaT = 0, Y0 = 8, Yf = 9, RiseTime = 10, Overshoot = 11 };

// A step from 0 to 1000 at sample 50 in channel 1 ("U"), time base 1; the
// other channels are flat.
QStringList stepFile(const QString& path) {
    QStringList lines{path,
                      "Steckercode = 2A51h",
                      "Zeitbasis = 1",
                      "Level = 0",
                      "Triggermodus = AUTO",
                      "Flanke = STEIGEND",
                      "0120\tspeed\t32768\t",
                      "0122\tflat\t32768\t",
                      "0124\tother\t32768\t",
                      "0000\t\t32768\t",
                      "U\tU\tU\t-\t"};
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("%1\t5\t7\t").arg(i < 50 ? 0 : 1000);
    return lines;
}

class MeasuringEndToEnd : public AccessibleDesktopTest {};

} // namespace

TEST_F(MeasuringEndToEnd, AStepFileShowsItsFiguresAndACursorMovedChangesThem) {
    const QString file = start_ + QStringLiteral("step.gda");
    ASSERT_NO_FATAL_FAILURE(writeText(file, stepFile(file)));
    ASSERT_NO_FATAL_FAILURE(startProgram({"--engineering", file}, QString()));
    const QString window = waitForWindow(QStringLiteral("step.gda"));
    ASSERT_FALSE(window.isEmpty()) << "no recording window";
    // Only the recording: no main window comes up with it.
    EXPECT_TRUE(visibleWindow(QStringLiteral("zorl_monitor")).isEmpty());

    const Accessible recording = accessibleWindow(QStringLiteral("step.gda"));
    ASSERT_FALSE(recording.first.isEmpty());
    const Accessible table = find(recording, QStringLiteral("measurements"));
    ASSERT_FALSE(table.first.isEmpty()) << "no table \"measurements\"";
    EXPECT_EQ(tableCell(table, DeltaT, 0), QStringLiteral("199"));
    EXPECT_EQ(tableCell(table, Yf, 0), QStringLiteral("1000"));
    EXPECT_EQ(tableCell(table, RiseTime, 0), QStringLiteral("0,8"));
    EXPECT_EQ(tableCell(table, Overshoot, 0), QStringLiteral("0"));
    EXPECT_EQ(tableCell(table, RiseTime, 1), QStringLiteral("no step")); // flat

    // Cursor A typed to 30,2: it snaps to sample 30.
    const Accessible fieldA = find(recording, QStringLiteral("cursor A"));
    ASSERT_FALSE(fieldA.first.isEmpty()) << "no field \"cursor A\"";
    const Geometry a = extents(fieldA);
    ASSERT_GT(a.width, 0);
    click(a.x + a.width / 2, a.y + a.height / 2);
    xdo({"key", "ctrl+a"});
    xdo({"type", "30,2"});
    xdo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return tableCell(table, DeltaT, 0) == QLatin1String("169"); }, 5000))
        << tableCell(table, DeltaT, 0).toStdString();
    // From sample 30 on, the step still rises at 49,1 to 49,9.
    EXPECT_EQ(tableCell(table, RiseTime, 0), QStringLiteral("0,8"));
    // Past the step nothing steps any more.
    click(a.x + a.width / 2, a.y + a.height / 2);
    xdo({"key", "ctrl+a"});
    xdo({"type", "120"});
    xdo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return tableCell(table, Y0, 0) == QLatin1String("1000"); }, 5000));
    EXPECT_EQ(tableCell(table, RiseTime, 0), QStringLiteral("no step"));

    // The recording belongs to no project: closing it writes nothing, and
    // the program, which showed nothing else, ends with it.
    key(window, {"ctrl+w"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "the program outlived its last recording";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(QDir(start_).entryList(QDir::Files), QStringList({"step.gda"}));
}

// A file that is not one is reported with its bad line, and the program
// goes on without the window, with its main window instead.
TEST_F(MeasuringEndToEnd, ADamagedFileIsReportedAndNothingOpens) {
    const QString file = start_ + QStringLiteral("bad.gda");
    QStringList lines = stepFile(file);
    lines[40] = QStringLiteral("1\t70000\t1\t");
    ASSERT_NO_FATAL_FAILURE(writeText(file, lines));
    ASSERT_NO_FATAL_FAILURE(startProgram({file}, QString()));
    const Accessible box = accessibleWindow(QStringLiteral("zorl_mon"));
    ASSERT_FALSE(box.first.isEmpty()) << "no message box";
    const Accessible text = find(box, QStringLiteral("File \"") + file +
                                          QStringLiteral("\" is not a grafics data file: line 41 "
                                                         "(sample outside 0..65535)."));
    EXPECT_FALSE(text.first.isEmpty()) << "the message does not name the file and line";
    EXPECT_TRUE(visibleWindow(QStringLiteral("bad.gda")).isEmpty());
    xdo({"key", "Return"});
    main_ = waitForWindow(QStringLiteral("zorl_monitor_nr"));
    ASSERT_FALSE(main_.isEmpty()) << "the main window did not appear";
    ASSERT_NO_FATAL_FAILURE(closeAll());
}
