// The chart of the graphic windows on the offscreen platform: curves, axes,
// legend, hexadecimal labels and its mouse.
#include "graphs/chart.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chart.setObjectName("Chart2");
        chart.resize(600, 300);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }

    // Curve 1 steps 1 -> 5 -> 3 at times 0, 10, 20.
    void stairs() {
        chart.setCurveData(1, {0, 10, 20}, {1, 5, 3});
        chart.setCurveActive(1, true);
        chart.setValueRange(0, 6);
        chart.replot();
    }

    // Mouse events go to the widget under the point, as the platform would send them.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = {}) {
        QWidget* target = chart.childAt(pos);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(&chart, pos);
        QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button,
                      held | button, mods);
        QApplication::sendEvent(target, &e);
    }
    void click(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, pos, button);
        mouse(QEvent::MouseButtonRelease, pos, button);
    }
    std::pair<double, double> timeRange() const { return {chart.timeMin(), chart.timeMax()}; }

    Chart chart;
};

TEST_F(ChartTest, CurvesAxesAndLegendKeepWhatIsSet) {
    EXPECT_EQ(chart.accessibleName(), "Chart2");
    EXPECT_EQ(chart.timeAxisTitle(), "time");
    EXPECT_EQ(chart.legendSide(), Chart::LegendSide::Right);
    EXPECT_TRUE(chart.legendVisible());
    EXPECT_EQ(chart.lineWidth(), 1);

    double lo = 0, hi = 0;
    EXPECT_FALSE(chart.valueExtent(lo, hi)); // no curve active
    chart.setCurveData(0, {0, 1, 2}, {4, -2, 7});
    chart.setCurveData(2, {0, 1, 2}, {100, 100, 100});
    chart.setCurveActive(0, true);
    EXPECT_TRUE(chart.valueExtent(lo, hi));
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 7);
    // An inactive curve's points don't count; an active empty one has none.
    chart.setCurveActive(3, true);
    chart.clearCurve(3);
    EXPECT_TRUE(chart.valueExtent(lo, hi));
    EXPECT_EQ(hi, 7);
    chart.setCurveActive(2, true);
    chart.valueExtent(lo, hi);
    EXPECT_EQ(hi, 100);
    chart.clearCurve(2);
    chart.clearCurve(0);
    EXPECT_FALSE(chart.valueExtent(lo, hi));

    chart.setValueRange(-0.0104, 0.0104);
    chart.setValueAxisTitle("hexa dezimal");
    chart.setCurveTitle(1, "var2        ");
    chart.setLineWidth(4);
    chart.setLegendSide(Chart::LegendSide::Bottom);
    chart.setLegendVisible(false);
    chart.replot();
    EXPECT_DOUBLE_EQ(chart.valueMin(), -0.0104);
    EXPECT_DOUBLE_EQ(chart.valueMax(), 0.0104);
    EXPECT_EQ(chart.valueAxisTitle(), "hexa dezimal");
    EXPECT_EQ(chart.curveTitle(1), "var2        ");
    EXPECT_EQ(chart.lineWidth(), 4);
    EXPECT_EQ(chart.legendSide(), Chart::LegendSide::Bottom);
    EXPECT_FALSE(chart.legendVisible());
    EXPECT_TRUE(chart.curveActive(0));
    chart.setCurveActive(0, false);
    EXPECT_FALSE(chart.curveActive(0));
}

TEST_F(ChartTest, TheLegendTakesItsRoomBesideOrBelowThePlot) {
    stairs();
    chart.setCurveTitle(1, QString("a long curve title"));
    chart.replot();
    const QRect right = chart.plotRect();
    chart.setLegendSide(Chart::LegendSide::Bottom);
    chart.replot();
    const QRect bottom = chart.plotRect();
    EXPECT_GT(bottom.width(), right.width());
    EXPECT_LT(bottom.height(), right.height());
    chart.setLegendVisible(false);
    chart.replot();
    const QRect none = chart.plotRect();
    EXPECT_GT(none.width(), right.width());
    EXPECT_GT(none.height(), bottom.height());
    chart.setLegendSide(Chart::LegendSide::Right);
    chart.setLegendVisible(true);
    chart.replot();
    EXPECT_EQ(chart.plotRect(), right);
}

// Pixels of colour along the row of value y between times 1 and 9.
int pixelsAt(const Chart& chart, const QImage& image, double y, const QColor& colour) {
    const QPoint from = chart.pointToPixel(1, y);
    const QPoint to = chart.pointToPixel(9, y);
    int n = 0;
    for (int x = from.x(); x <= to.x(); ++x)
        for (int dy = -1; dy <= 1; ++dy)
            n += image.pixelColor(x, from.y() + dy) == colour;
    return n;
}

// A plot of new points in the same ranges draws only the curves again; what
// lies below them (references, axes) must still be there, and the old
// points gone. A change of range draws everything at the new scale.
TEST_F(ChartTest, APlotOfNewPointsLeavesNoOldOnesAndKeepsTheReferences) {
    chart.setMeasuring(true);
    chart.setCurveColor(0, Qt::red);
    chart.setCurveColor(1, Qt::blue);
    chart.setCurveTitle(0, "live");
    chart.setCurveData(0, {0, 10}, {1, 1});
    chart.setCurveActive(0, true);
    chart.addReference({0, 10}, {2, 2}, 1, "ref");
    chart.setValueRange(0, 4);
    chart.replot();
    QSignalSpy draws(&chart, &Chart::afterDraw);
    chart.setCurveData(0, {0, 10}, {3, 3});
    chart.replot();
    EXPECT_EQ(draws.count(), 1);
    QImage image = chart.grab().toImage();
    EXPECT_GT(pixelsAt(chart, image, 3, Qt::red), 50);
    EXPECT_EQ(pixelsAt(chart, image, 1, Qt::red), 0);
    EXPECT_GT(pixelsAt(chart, image, 2, Qt::blue), 20); // dashed
    EXPECT_EQ(chart.legendTitles(), (QStringList{"live", "ref"}));

    chart.setValueRange(0, 8);
    chart.replot();
    image = chart.grab().toImage();
    EXPECT_GT(pixelsAt(chart, image, 3, Qt::red), 50);
    EXPECT_GT(pixelsAt(chart, image, 2, Qt::blue), 20);
    // Where y = 2 was drawn in the range 0..4 (y = 4 now) nothing is left.
    EXPECT_EQ(pixelsAt(chart, image, 4, Qt::blue), 0);
}

// The legend lines wrap, so that no line is cut off.
TEST_F(ChartTest, TheLegendWrapsItsLinesSoThatNoneIsCutOff) {
    chart.setMeasuring(true);
    chart.setLegendSide(Chart::LegendSide::Bottom);
    chart.setCurveData(0, {0, 10}, {1, 1});
    chart.setCurveActive(0, true);
    chart.setCurveTitle(0, "u_zwischenkreis");
    chart.replot();
    const int oneLine = chart.plotRect().height();
    for (int k = 0; k < 8; ++k)
        chart.addReference({0, 10}, {1, 2}, 0, QString("u_zwischenkreis (ref%1.gda)").arg(k));
    chart.replot();
    const QImage image = chart.grab().toImage();
    // The legend's frame (black) stands inside the widget on both sides.
    int left = -1, right = -1;
    for (int row = chart.plotRect().bottom() + 20; row < chart.height(); ++row)
        for (int x = 0; x < chart.width(); ++x)
            if (image.pixelColor(x, row) == Qt::black) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(left, 0);
    EXPECT_LT(right, chart.width() - 1);
    // Nine lines of some 200 pixels need three rows in 600 pixels.
    EXPECT_LT(chart.plotRect().height(), oneLine - 20);

    // At the right of a short chart they wrap into a second column.
    chart.resize(700, 300);
    chart.setLegendSide(Chart::LegendSide::Right);
    chart.replot();
    chart.replot(); // the first one after a resize lays the plot out
    const int oneColumn = chart.plotRect().width();
    chart.resize(700, 150);
    chart.replot();
    chart.replot();
    EXPECT_LT(chart.plotRect().width(), oneColumn - 100);
}

TEST_F(ChartTest, SettersDrawNothingAndEveryReplotDrawsOnce) {
    QSignalSpy draws(&chart, &Chart::afterDraw);
    chart.setCurveData(0, {0, 1}, {1, 2});
    chart.setCurveActive(0, true);
    chart.setValueRange(0, 3);
    chart.setLegendSide(Chart::LegendSide::Bottom);
    chart.setLineWidth(2);
    EXPECT_EQ(draws.count(), 0);
    chart.replot();
    EXPECT_EQ(draws.count(), 1);
    chart.replot();
    EXPECT_EQ(draws.count(), 2);
}

TEST_F(ChartTest, HexadecimalLabelsComeFromTheWindowsRules) {
    // The window's rules: the next multiple of a power of two above the
    // integer part, and the value as four hexadecimal digits and "h".
    QList<double> asked;
    const Chart::NextLabel next = [&](int, double v, double increment) {
        const int n = int(std::log2(increment));
        const long step = n < 1 ? 1 : 1L << (n + 1);
        const long r = (long(v) + step) & ~(step - 1);
        asked << increment;
        return double(std::max(0L, r));
    };
    QStringList order;
    const Chart::LabelText text = [&](double v) {
        order << QString::number(v);
        return QString("%1h").arg(qRound(v), 4, 16, QChar('0')).toUpper().replace("H", "h");
    };
    chart.setCurveData(0, {0, 1}, {0, 1400});
    chart.setCurveActive(0, true);
    chart.setValueLabels(next, text);
    chart.setValueRange(-10, 1490); // five labels' room: an increment of 300
    chart.replot();
    EXPECT_EQ(chart.valueAxisLabels(), QStringList({"0000h", "0200h", "0400h"}));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_DOUBLE_EQ(asked.first(), 300.0);
    EXPECT_EQ(order, QStringList({"0", "512", "1024"}));
}

TEST_F(ChartTest, DecimalLabelsAreMultiplesOfThePowerOfTenNearestTheIncrement) {
    chart.setCurveData(0, {0, 1}, {0, 1400});
    chart.setCurveActive(0, true);
    struct Case {
        double min, max;
        QStringList labels;
    } cases[] = {
        // Increment 300: steps of 100 from the first multiple in range.
        {-10,
         1490,
         {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1.000", "1.100",
          "1.200", "1.300", "1.400"}},
        // Increment 0.26: steps of 0.1, with the decimal comma; no "-0".
        {-0.05,
         1.25,
         {"0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9", "1", "1,1", "1,2"}},
        // Increment 8: steps of 10, the first one not below the range's start.
        {-33, 7, {"-30", "-20", "-10", "0"}},
    };
    for (const Case& c : cases) {
        chart.setValueRange(c.min, c.max);
        chart.replot();
        EXPECT_EQ(chart.valueAxisLabels(), c.labels) << c.min << " " << c.max;
    }
}

TEST_F(ChartTest, AShortChartLeavesOutLabelsThatWouldOverlap) {
    chart.resize(600, 110);
    chart.setCurveData(0, {0, 1}, {0, 1400});
    chart.setCurveActive(0, true);
    chart.setValueRange(-10, 1490);
    chart.replot();
    chart.replot(); // the first one after the resize lays the plot out
    const QStringList labels = chart.valueAxisLabels();
    ASSERT_GE(labels.size(), 2);
    EXPECT_LT(labels.size(), 15);
    EXPECT_EQ(labels.first(), "0");
    const QLocale german(QLocale::German);
    double last = -1e9;
    for (const QString& label : labels) {
        bool ok = false;
        const double v = german.toDouble(label, &ok);
        ASSERT_TRUE(ok) << label.toStdString();
        EXPECT_EQ(std::fmod(v, 100.0), 0.0) << label.toStdString();
        const int apart = chart.pointToPixel(0, last).y() - chart.pointToPixel(0, v).y();
        EXPECT_GE(apart, chart.fontMetrics().height() - 1) << label.toStdString();
        last = v;
    }
}

// The library leaves out a label that would stick out of the chart: the
// one at the top of a range (1000 of +-1007) was missing.
TEST_F(ChartTest, ALabelAtTheTopOfTheRangeIsDrawn) {
    chart.setCurveData(0, {0, 10}, {-915.436, 915.436});
    chart.setCurveActive(0, true);
    chart.fitValueRange();
    chart.replot();
    ASSERT_EQ(chart.valueAxisLabels(), (QStringList{"-1.000", "0", "1.000"}));
    const QImage image = chart.grab().toImage();
    const int y = chart.pointToPixel(0, 1000).y();
    int ink = 0;
    for (int x = 20; x < chart.plotRect().left() - 4; ++x)
        for (int dy = -3; dy <= 3; ++dy)
            ink += image.pixelColor(x, y + dy).lightness() < 128;
    EXPECT_GT(ink, 10);
}

TEST_F(ChartTest, TheValueAxisTitleFitsTheChartsHeight) {
    chart.setValueAxisTitle("float standardized");
    chart.replot();
    const QFont tall = chart.valueAxisTitleFont();
    EXPECT_EQ(tall, chart.font());
    chart.resize(600, 150);
    chart.replot();
    const QFont shortFont = chart.valueAxisTitleFont();
    EXPECT_LT(shortFont.pointSizeF(), tall.pointSizeF());
    EXPECT_LE(QFontMetricsF(shortFont).horizontalAdvance("float standardized"),
              chart.plotRect().height());
}

TEST_F(ChartTest, AClickOnACurveReportsThePointOfItsStep) {
    stairs();
    QSignalSpy clicks(&chart, &Chart::curveClicked);
    // Middle of the step from t = 10 to 20 at height 5, and just right of t = 0.
    const QPoint onStep = chart.pointToPixel(15, 5);
    click(onStep);
    click(chart.pointToPixel(1, 1));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(clicks[0][1].toDouble(), 10);
    EXPECT_DOUBLE_EQ(clicks[0][2].toDouble(), 5);
    EXPECT_EQ(clicks[0][3].toPoint(), onStep);
    EXPECT_DOUBLE_EQ(clicks[1][1].toDouble(), 0);
    EXPECT_DOUBLE_EQ(clicks[1][2].toDouble(), 1);

    // Away from the curve, and a right click on it: no point.
    click(chart.pointToPixel(5, 4));
    click(onStep, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 2);

    // Falling times (a negative time base) are drawn and hit in time order.
    chart.setCurveData(1, {0, -10, -20}, {1, 5, 3});
    chart.replot();
    EXPECT_DOUBLE_EQ(chart.timeMin(), -20);
    EXPECT_DOUBLE_EQ(chart.timeMax(), 0);
    click(chart.pointToPixel(-15, 3));
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_DOUBLE_EQ(clicks[2][1].toDouble(), -20);
    EXPECT_DOUBLE_EQ(clicks[2][2].toDouble(), 3);

    // All points at one time (time base 0): the one nearest the click.
    chart.setCurveData(1, {0, 0, 0}, {1, 5, 3});
    chart.replot();
    click(chart.pointToPixel(0, 3));
    ASSERT_EQ(clicks.count(), 4);
    EXPECT_DOUBLE_EQ(clicks[3][2].toDouble(), 3);
}

TEST_F(ChartTest, ARightPressAloneOutsideThePlotAsksForTheMenu) {
    stairs();
    QSignalSpy menu(&chart, &Chart::menuRequested);
    const QRect plot = chart.plotRect();
    const QPoint outside(plot.left() / 2, plot.center().y()); // over the value labels
    ASSERT_FALSE(plot.contains(outside));

    mouse(QEvent::MouseButtonPress, plot.center(), Qt::RightButton);
    mouse(QEvent::MouseButtonPress, outside, Qt::RightButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonPress, outside, Qt::RightButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonPress, outside, Qt::RightButton, Qt::AltModifier);
    mouse(QEvent::MouseButtonPress, outside, Qt::LeftButton);
    EXPECT_EQ(menu.count(), 0);
    mouse(QEvent::MouseButtonPress, outside, Qt::RightButton);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), chart.mapToGlobal(outside));
}

TEST_F(ChartTest, WheelZoomsAndDragPansTheTimeAxisADoubleClickRestores) {
    chart.setCurveData(0, {0, 100, 200}, {1, 2, 3});
    chart.setCurveActive(0, true);
    chart.setValueRange(0, 4);
    chart.replot();
    const auto home = timeRange();
    EXPECT_DOUBLE_EQ(home.first, 0);
    EXPECT_DOUBLE_EQ(home.second, 200);
    const QRect plot = chart.plotRect();
    const QPoint mid = plot.center();

    QWidget* target = chart.childAt(mid);
    const QPoint local = target->mapFrom(&chart, mid);
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    const auto zoomed = timeRange();
    EXPECT_LT(zoomed.second - zoomed.first, 0.95 * (home.second - home.first));
    EXPECT_DOUBLE_EQ(chart.valueMin(), 0); // the value axis stays
    EXPECT_DOUBLE_EQ(chart.valueMax(), 4);

    // Dragging 100 pixels to the right shows earlier times.
    mouse(QEvent::MouseButtonPress, mid, Qt::LeftButton);
    mouse(QEvent::MouseMove, mid + QPoint(50, 0), Qt::NoButton, {}, Qt::LeftButton);
    mouse(QEvent::MouseMove, mid + QPoint(100, 0), Qt::NoButton, {}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, mid + QPoint(100, 0), Qt::LeftButton);
    const auto panned = timeRange();
    EXPECT_LT(panned.first, zoomed.first - 1);
    EXPECT_NEAR(panned.second - panned.first, zoomed.second - zoomed.first, 1e-6);
    EXPECT_DOUBLE_EQ(chart.valueMin(), 0);

    // A double click outside the plot rectangle does nothing, inside it restores.
    mouse(QEvent::MouseButtonDblClick, QPoint(plot.left() / 2, mid.y()), Qt::LeftButton);
    EXPECT_NEAR(timeRange().first, panned.first, 1e-6);
    mouse(QEvent::MouseButtonDblClick, mid, Qt::LeftButton);
    EXPECT_NEAR(timeRange().first, home.first, 1e-6);
    EXPECT_NEAR(timeRange().second, home.second, 1e-6);
}

} // namespace
