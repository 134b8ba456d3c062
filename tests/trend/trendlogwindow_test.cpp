// A trend window's log against the in-process simulator: what it writes is
// opened again, rows reach the disk when the ticks stop, the file dialogs
// start where the last one ended, and a log is read in the background.
#include "comm/kestro.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "sim/controller.h"
#include "sim/ptysim.h"
#include "tests/catalogs/qtprinters.h"
#include "tests/testshell.h"
#include "tests/trend/logwait.h"
#include "tests/trend/trendwindowfixture.h"
#include "trend/trendlog.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Extends the shared trend window fixture with a helper that writes log files straight through
// TrendLog::Writer, so the open tests need no simulator ticks.
class TrendLogWindowTest : public TrendWindowTest {
  protected:
    // A log of the given rows of two variables, written as the window writes.
    QString bigLog(const QString& name, int rows) {
        const QString path = dir.filePath(name);
        // Every row gets the same timestamp t0, while the seconds column advances by 0.01 per row.
        TrendLog::Writer w(path, {"a", "b"});
        const QDateTime t0 = QDateTime::currentDateTime();
        // Variable a cycles through 0 to 999 and b stays constant, so row 49999 holds 49999 % 1000
        // = 999, which the large-log test checks.
        for (int i = 0; i < rows; ++i)
            w.append(i * 0.01, t0, {QString::number(i % 1000), "-0.125"});
        return path;
    }
};

TEST_F(TrendLogWindowTest, EveryTypeTheWindowLogsIsOpenedAgainWithItsValues) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Memory is seeded before make(), so the window's first read already sees these values.
    sim.withController([&](ctrlsim::Controller& c) {
        c.setWord(0x600, 0xFFFE);
        c.setWord(0x601, 0xFFFF);
        c.setWord(0x602, 0x3B56);
        c.setWord(0x603, 0x3BBA);
        c.setWord(0x604, 0xC000);
        c.setWord(0x605, 0x2001);
        c.setFloat(0x610, 1.5e10f);
        c.setFloat(0x614, inf);
        c.setFloat(0x618, -inf);
        c.setFloat(0x61C, -2.5e-7f);
    });
    auto w = make();
    const std::pair<const char*, const char*> variables[] = {
        {"0x600", "D"}, {"0x601", "U"}, {"0x602", "$"}, {"0x603", "#"}, {"0x604", "F"},
        {"0x605", "N"}, {"0x610", "G"}, {"0x614", "G"}, {"0x618", "G"}, {"0x61C", "G"}};
    // Each refusal stops the test here, because a shorter list would shift the column indices
    // compared below.
    for (const auto& [address, letter] : variables)
        ASSERT_TRUE(w->addVariable(address, letter, "3000"));
    w->resolve();
    const QString path = dir.filePath("all.csv");
    // The next save dialog is answered with this path, so logClick does not wait on a real dialog.
    dialogs.answerSaveFile(path);
    w->logClick();
    // Three readValues calls stand in for three ticks, which gives the three rows the asserts
    // below expect.
    for (int i = 0; i < 3; ++i)
        w->readValues();
    w->stopLogClick();
    const size_t n = std::size(variables);
    // The window's values are copied now because after the open the comparison reads w->shown(),
    // not the store.
    std::vector<std::vector<double>> own(3, std::vector<double>(n));
    ASSERT_EQ(w->store().rows(), 3u);
    for (size_t r = 0; r < 3; ++r)
        for (size_t k = 0; k < n; ++k)
            own[r][k] = w->store().value(r, static_cast<int>(k));
    EXPECT_EQ(own[0][0], -2);
    // Index 7 is the G variable at 0x614, set to +infinity; the neighbours are printed to show
    // where an infinity went if it moved.
    EXPECT_TRUE(std::isinf(own[0][7])) << own[0][6] << " " << own[0][7] << " " << own[0][8];

    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    // A read error would appear as a dialog text, so an empty list means the open raised none.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
    const TrendStore& back = w->shown();
    ASSERT_EQ(back.rows(), 3u);
    ASSERT_EQ(back.variables(), static_cast<int>(n));
    for (size_t r = 0; r < 3; ++r) {
        for (size_t k = 0; k < n; ++k) {
            const double want = own[r][k], got = back.value(r, static_cast<int>(k));
            // Infinities and the D, U, $ and # types must come back exactly; finite F, N and G
            // values may differ by a relative 1e-6, so 1.5e10 may be off by up to 15000.
            if (std::isinf(want) || !QString("FNG").contains(variables[k].second))
                EXPECT_EQ(got, want) << variables[k].second << " " << k;
            else
                EXPECT_NEAR(got, want, std::fabs(want) * 1e-6) << variables[k].second << " " << k;
        }
    }
}

// The five rows must be in the file with no further tick and while the window still reports that
// it is logging.
TEST_F(TrendLogWindowTest, RowsReachTheFileWithinASecondWhenTheTicksStop) {
    sim.withController([](ctrlsim::Controller& c) { c.setWord(0x402, 1500); });
    auto w = make();
    ASSERT_TRUE(w->addVariable("0x402"));
    w->resolve();
    const QString path = dir.filePath("log.csv");
    dialogs.answerSaveFile(path);
    w->logClick();
    // Waiting 1200 ms leaves 200 ms of slack over the one-second limit in the test's name.
    for (int i = 0; i < 5; ++i)
        w->readValues();
    QTest::qWait(1200); // no tick: the connection is lost, say
    // TrendLog::read parses the file apart from the window, and seconds holds one entry per row.
    EXPECT_EQ(TrendLog::read(path).seconds.size(), 5u);
    EXPECT_TRUE(w->logging());
}

// The open and save dialogs share one remembered folder, and only a chosen file sets it: project,
// project, then saved, then kept.
TEST_F(TrendLogWindowTest, BothLogDialogsStartInTheFolderUsedLast) {
    auto w = make();
    ASSERT_TRUE(w->addVariable("0x402"));
    QDir(dir.path()).mkpath("saved");
    QDir(dir.path()).mkpath("kept");
    // The old log lives in kept, so opening it moves the remembered folder away from saved.
    const QString kept = bigLog("kept/old.csv", 3);

    dialogs.answerOpenFile(QString()); // cancelled: remembers nothing
    w->openLogClick();
    dialogs.answerSaveFile(dir.filePath("saved/new.csv"));
    w->logClick();
    w->stopLogClick();
    dialogs.answerOpenFile(kept);
    w->openLogClick();
    // The read must finish before the next save dialog, whose starting folder is the one checked.
    ASSERT_TRUE(waitForLog(*w));
    dialogs.answerSaveFile(QString());
    w->logClick();

    QStringList folders;
    // Cancelled dialogs are recorded too, which is why four folders are expected.
    for (const ScriptedDialogs::Shown& s : dialogs.shown())
        folders << s.initialFolder;
    EXPECT_EQ(folders, QStringList({shell.project, shell.project, dir.filePath("saved/"),
                                    dir.filePath("kept/")}));
}

// With 50000 rows the read is still running when openLogClick returns, which leaves time to
// inspect the reader and cancel it.
TEST_F(TrendLogWindowTest, ALargeLogIsReadInTheBackgroundAndCanBeCancelled) {
    const QString path = bigLog("big.csv", 50000);
    auto w = make();
    ASSERT_TRUE(w->addVariable("0x402"));
    dialogs.answerOpenFile(path);
    w->openLogClick();
    // The handler is back at once; the window keeps its own samples meanwhile.
    ASSERT_TRUE(w->logOpener()->busy());
    // progress() is null when no read runs, as the checks after the cancel show.
    ASSERT_TRUE(w->logOpener()->progress());
    EXPECT_EQ(w->logOpener()->progress()->objectName(), "logprogress");
    EXPECT_EQ(w->store().variables(), 1);
    QPushButton* cancel = w->logOpener()->progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), "Cancel");
    // The cancel takes effect at once: busy and progress are already cleared on the next lines.
    cancel->click();
    EXPECT_FALSE(w->logOpener()->busy());
    EXPECT_FALSE(w->logOpener()->progress());
    // The wait lets any late result of the cancelled read arrive; the store and the pause button
    // must still be unchanged after it.
    QTest::qWait(300);
    EXPECT_EQ(w->store().variables(), 1);
    EXPECT_FALSE(w->pauseButton()->isChecked());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Read to the end, it is shown.
    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(waitForLog(*w));
    EXPECT_EQ(w->shown().rows(), 50000u);
    // 49999 % 1000 = 999 in variable a, the last row bigLog wrote.
    EXPECT_EQ(w->shown().value(49999, 0), 999);
    EXPECT_EQ(w->store().variables(), 1); // the window's own samples stay behind it
    // A log that is shown checks the pause button; the cancelled read left it unchecked.
    EXPECT_TRUE(w->pauseButton()->isChecked());

    // A window closed while it reads gets nothing, and its thread ends.
    dialogs.answerOpenFile(path);
    w->openLogClick();
    ASSERT_TRUE(w->logOpener()->busy());
    // No assertion follows, so the test passes as long as destroying the window mid-read and the
    // 100 ms after it do not crash.
    w.reset();
    QTest::qWait(100);
}

} // namespace
