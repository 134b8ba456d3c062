// The recording window on the offscreen platform: what it shows of a graph
// data file, its cursors and figures, references and exports.
#include "graphs/trecordingform.h"

#include "../catalogs/qtprinters.h"
#include "common/errorreport.h"
#include "common/scripteddialogs.h"
#include "common/textfile.h"
#include "graphs/chart.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A step at sample 50 to 1000 raw in channel 1 (chart letter "N", factor
// 3276.8 makes it 100), a ramp in channel 2 ("U"), -1 in channel 3 ("D");
// time base 2.
GraphFile::GraphData step(double height = 1000) {
    GraphFile::GraphData d;
    d.settings.timeBase = 2;
    d.settings.vartyp = {3, 1, 0, 0};
    d.settings.zuord.varname[0] = "speed";
    d.settings.zuord.varname[1] = "ramp";
    d.settings.zuord.varname[2] = "minus";
    d.settings.zuord.gnormierung[0] = 3276.8;
    for (int i = 0; i < SampleBuffer::kPlotted; ++i) {
        d.samples.rows[0][i] = i < 50 ? 0 : height;
        d.samples.rows[1][i] = i;
        d.samples.rows[2][i] = 65535;
    }
    return d;
}

class RecordingWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.filePath("step.gda");
        window = new Trecordingform(path, step());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override { delete window; }

    QString cell(int figure, int column) const {
        const QTableWidgetItem* item = window->panel()->table()->item(figure, column);
        return item ? item->text() : QString("<none>");
    }
    void type(int which, const QString& text) {
        QLineEdit* field = window->panel()->cursorField(which);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString saveGda(const QString& name, const GraphFile::GraphData& d) {
        const QString p = dir.filePath(name);
        TextFile::writeLines(p, GraphFile::dataLines(p, 0, d.settings, d.samples));
        return p;
    }

    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    Trecordingform* window = nullptr;
};

TEST_F(RecordingWindow, ShowsTheFileWithItsCurvesAndTheFiguresOverAll) {
    EXPECT_EQ(window->windowTitle(), "step.gda");
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(window->chart(c)->curveActive(0));
        EXPECT_FALSE(window->chart(c)->curveActive(1));
    }
    EXPECT_EQ(window->chart(0)->curveTitle(0), "speed");
    EXPECT_EQ(window->chart(0)->valueAxisTitle(), "float standardized");
    QTableWidget* t = window->panel()->table();
    EXPECT_EQ(t->accessibleName(), "measurements");
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "ramp");
    EXPECT_EQ(t->verticalHeaderItem(Measure::RiseTime)->text(), "rise time");
    EXPECT_EQ(window->panel()->cursorField(0)->accessibleName(), "cursor A");
    EXPECT_EQ(window->panel()->cursorField(1)->accessibleName(), "cursor B");
    // A at the first sample, B at the last; times are time base x sample.
    EXPECT_EQ(window->panel()->cursorField(0)->text(), "0");
    EXPECT_EQ(window->panel()->cursorField(1)->text(), "398");
    EXPECT_EQ(cell(Measure::DeltaT, 0), "398");
    EXPECT_EQ(cell(Measure::Yf, 0), "100");           // converted by "N" and the factor
    EXPECT_EQ(cell(Measure::Max, 1), "199");          // "U" as it is
    EXPECT_EQ(cell(Measure::Min, 2), "-1");           // "D" signed
    EXPECT_EQ(cell(Measure::RiseTime, 0), "1,6");     // (49.9 - 49.1) x 2, decimal comma
    EXPECT_EQ(cell(Measure::RiseTime, 2), "no step"); // flat
}

TEST_F(RecordingWindow, TypedCursorsSnapToTheNearestSampleAndChangeTheFigures) {
    type(0, "101"); // samples at 100 and 102: a tie keeps the lower
    EXPECT_EQ(window->panel()->cursorIndex(0), 50);
    EXPECT_EQ(window->panel()->cursorField(0)->text(), "100");
    EXPECT_EQ(cell(Measure::Y0, 0), "100");
    EXPECT_EQ(cell(Measure::RiseTime, 0), "no step"); // from the step on nothing steps
    type(1, "150,9");
    EXPECT_EQ(window->panel()->cursorIndex(1), 75);
    EXPECT_EQ(cell(Measure::DeltaT, 0), "50");
    EXPECT_EQ(cell(Measure::Mean, 1), "62,5");
    type(1, "nonsense");
    EXPECT_EQ(window->panel()->cursorIndex(1), 75);
    EXPECT_EQ(window->panel()->cursorField(1)->text(), "150");
    // B before A measures the same span.
    type(1, "0");
    EXPECT_EQ(cell(Measure::DeltaT, 1), "100");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(*window->chart(c)->cursorTime(1), 0.0);
}

TEST_F(RecordingWindow, CopyPutsTheTableWithDotDecimals) {
    type(0, "99");
    window->panel()->copyClick();
    const QStringList rows = QApplication::clipboard()->text().split('\n');
    EXPECT_EQ(rows[0], "\tspeed\tramp\tminus");
    // From sample 49: 150 of 151 samples at 100; the ramp's final value is
    // the mean of its last 15 samples, 192.
    EXPECT_EQ(rows[1 + Measure::Mean], "mean\t99.3377\t124\t-1");
    EXPECT_EQ(rows[1 + Measure::RiseTime], "rise time\t1.6\t228.8\tno step");
}

TEST_F(RecordingWindow, ReferencesOverlayEveryChartUpToEightAndClear) {
    const QString ref = saveGda("ref.gda", step(2000));
    for (int k = 0; k < 9; ++k)
        dialogs.answerOpenFile(ref);
    for (int k = 0; k < 9; ++k)
        window->addReferenceClick();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(window->chart(c)->referenceCount(), 8);
    EXPECT_EQ(dialogs.lastText(), "At most 8 references.");
    // Each reference has a legend line, after the live curve's.
    const QStringList legend = window->chart(1)->legendTitles();
    ASSERT_EQ(legend.size(), 9);
    EXPECT_EQ(legend[0], "ramp");
    EXPECT_EQ(legend[8], "ramp (ref.gda)");
    // Drawn in this window's conversions (raw 2000 is 200 by "N"), and the
    // axes stay on the live recording, which peaks at 100.
    const double liveMax = window->chart(0)->valueMax();
    EXPECT_LT(liveMax, 200);
    // The same variables: nothing to say.
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
    // The table is for the live curves.
    EXPECT_EQ(cell(Measure::Max, 0), "100");

    window->clearReferencesClick();
    EXPECT_EQ(window->chart(0)->referenceCount(), 0);
    EXPECT_EQ(window->chart(0)->valueMax(), liveMax);
    EXPECT_EQ(window->chart(1)->legendTitles(), QStringList{"ramp"});

    // A damaged reference changes nothing and says which line.
    QStringList lines = TextFile::readLines(ref);
    lines[20] = "1\t2";
    TextFile::writeLines(ref, lines);
    dialogs.answerOpenFile(ref);
    EXPECT_FALSE(guarded([this] { window->addReferenceClick(); }));
    EXPECT_TRUE(dialogs.lastText().contains("line 21")) << dialogs.lastText().toStdString();
    EXPECT_EQ(window->chart(0)->referenceCount(), 0);
}

TEST_F(RecordingWindow, EachChannelHasAColourAndAReferenceOfOtherVariablesIsNamed) {
    const QColor colours[] = {Qt::red, QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0x80)};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(window->chart(c)->curveColor(0), colours[c]) << c;
    GraphFile::GraphData other = step(3000);
    other.settings.zuord.varname[1] = "current";
    dialogs.answerOpenFile(saveGda("other.gda", other));
    window->addReferenceClick();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "other.gda records other variables: speed, current, minus "
              "(here: speed, ramp, minus)");
    EXPECT_EQ(window->chart(1)->legendTitles(), (QStringList{"ramp", "current (other.gda)"}));
    EXPECT_LT(window->chart(0)->valueMax(), 200); // 300 in the reference
    window->clearReferencesClick();
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
}

TEST_F(RecordingWindow, ThePictureNamesTheFileAndHoldsTheFigures) {
    const PictureCaption caption = window->pictureCaption();
    EXPECT_EQ(caption.title, "step.gda");
    EXPECT_TRUE(caption.subtitle.startsWith(QFileInfo(path).absoluteFilePath()));
    ASSERT_EQ(caption.table.size(), 1 + Measure::FigureCount);
    EXPECT_EQ(caption.table[0], (QStringList{"", "speed", "ramp", "minus"}));
    EXPECT_EQ(caption.table[1 + Measure::Max], (QStringList{"max", "100", "199", "-1"}));

    // The picture holds them: an SVG keeps its texts.
    const QString svg = dir.filePath("p.svg");
    dialogs.answerSaveFile(svg);
    window->exportPictureClick();
    const QString text = QString::fromUtf8(TextFile::readBytes(svg));
    for (const char* shown : {"step.gda", "rise time", "1,6", "minus"})
        EXPECT_TRUE(text.contains(shown)) << shown;
    // A PNG is as wide as the charts and taller by the caption and the table.
    const QString png = dir.filePath("p.png");
    dialogs.answerSaveFile(png);
    window->exportPictureClick();
    const QImage image(png);
    const QWidget* charts = window->chart(0)->parentWidget();
    EXPECT_EQ(image.width(), charts->width());
    EXPECT_GT(image.height(), charts->height() + 15 * window->fontMetrics().height());
}

TEST_F(RecordingWindow, ClosingSaysSo) {
    QSignalSpy closed(window, &Trecordingform::closed);
    window->close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(RecordingWindow, ExportsWriteCsvAndPicturesAndRefuseWhatTheyCannot) {
    const QString csv = dir.filePath("out.csv");
    dialogs.answerSaveFile(csv);
    window->exportCsvClick();
    const QStringList lines = QString::fromUtf8(TextFile::readBytes(csv)).split("\r\n");
    EXPECT_EQ(lines[0], "time,speed,ramp,minus");
    EXPECT_EQ(lines[51], "100,100,50,-1");
    EXPECT_EQ(lines.size(), 202); // 200 rows, the header and the empty end

    const std::pair<const char*, QByteArray> pictures[] = {
        {"p.png", "\x89PNG"}, {"p.pdf", "%PDF"}, {"p.svg", "<?xml"}};
    for (const auto& [name, magic] : pictures) {
        dialogs.answerSaveFile(dir.filePath(name));
        window->exportPictureClick();
        EXPECT_TRUE(TextFile::readBytes(dir.filePath(name)).startsWith(magic)) << name;
    }
    for (const QString& bad : {dir.filePath("p.bmp"), dir.path(), dir.filePath("no/p.png")}) {
        dialogs.answerSaveFile(bad);
        EXPECT_FALSE(guarded([this] { window->exportPictureClick(); })) << bad.toStdString();
        EXPECT_TRUE(dialogs.lastText().contains(bad)) << dialogs.lastText().toStdString();
    }
    dialogs.answerSaveFile(dir.path());
    EXPECT_FALSE(guarded([this] { window->exportCsvClick(); }));
    EXPECT_FALSE(QFile::exists(dir.filePath("p.bmp")));
}

TEST_F(RecordingWindow, TheChartsShareTheirTimeAxis) {
    window->chart(1)->setTimeRange(10, 20);
    for (int c : {0, 2}) {
        EXPECT_DOUBLE_EQ(window->chart(c)->timeMin(), 10);
        EXPECT_DOUBLE_EQ(window->chart(c)->timeMax(), 20);
    }
    window->resetZoomClick();
    EXPECT_DOUBLE_EQ(window->chart(0)->timeMax(), 398);
}

} // namespace
