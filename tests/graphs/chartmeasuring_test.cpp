// A measured chart on the offscreen platform: both axes zoom and pan by
// mouse and keyboard, cursors are dragged, references count in the extent.
#include "graphs/chart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the time and value limits of the chart at one moment, so a gesture's effect can be judged
// by span and by start.
struct Ranges {
    double t0, t1, v0, v1;
    double time() const { return t1 - t0; }
    double value() const { return v1 - v0; }
};

class MeasuredChart : public ::testing::Test {
  public:
    void SetUp() override {
        chart.resize(600, 300);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        // One live curve covering times 0 to 100 and values 0 to 5, shown in a value range of 0 to
        // 10. Measuring mode is switched on only after this first plot.
        chart.setCurveData(0, {0, 10, 20, 100}, {0, 5, 3, 4});
        chart.setCurveActive(0, true);
        chart.setValueRange(0, 10);
        chart.replot();
        chart.setMeasuring(true);
    }

    // Mouse, wheel and key events are sent straight to the child widget named "plot" rather than
    // to the chart, so the helpers below work in its coordinates.
    QWidget* plot() { return chart.findChild<QWidget*>("plot"); }
    // `fx` and `fy` are fractions of the plot rectangle, 0 at its left and top edges. The point is
    // computed in chart coordinates and then mapped into the plot widget's own.
    QPoint inPlot(double fx, double fy) {
        const QRect r = chart.plotRect();
        return plot()->mapFrom(
            &chart, QPoint(r.left() + int(r.width() * fx), r.top() + int(r.height() * fy)));
    }
    void mouse(QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = {}) {
        QMouseEvent e(type, QPointF(local), QPointF(plot()->mapToGlobal(local)), button,
                      held | button, mods);
        QApplication::sendEvent(plot(), &e);
    }
    // Sends a press, two moves with the left button held (the midpoint, then the end) and a
    // release, so the chart sees a drag in steps.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, mods, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, mods, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
    }
    // One wheel notch (120 units upward) at the centre of the plot, with the given modifiers.
    void wheel(Qt::KeyboardModifiers mods) {
        const QPoint p = inPlot(0.5, 0.5);
        QWheelEvent e(QPointF(p), QPointF(plot()->mapToGlobal(p)), {}, QPoint(0, 120), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot(), &e);
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(plot(), Qt::Key(k), mods); }
    Ranges ranges() const {
        return {chart.timeMin(), chart.timeMax(), chart.valueMin(), chart.valueMax()};
    }

    Chart chart;
};

// One mouse or key gesture together with the change it is expected to make to each axis.
struct Gesture {
    const char* name;
    std::function<void(MeasuredChart&)> apply;
    // -1 narrower, 0 unchanged, +1 wider; shift: the range moved.
    int time, value;
    bool timeMoves, valueMoves;
};

class Gestures : public MeasuredChart, public ::testing::WithParamInterface<Gesture> {};

TEST_P(Gestures, ChangeTheAxesTheyAreFor) {
    const Ranges home = ranges();
    GetParam().apply(*this);
    const Ranges r = ranges();
    // A span within 1 % of its old value counts as unchanged. For example, a time span of 100
    // becoming 99.5 gives 0, and becoming 98 gives -1.
    const auto compare = [](double now, double before) {
        return now < before * 0.99 ? -1 : now > before * 1.01 ? 1 : 0;
    };
    EXPECT_EQ(compare(r.time(), home.time()), GetParam().time);
    EXPECT_EQ(compare(r.value(), home.value()), GetParam().value);
    // Movement is judged by the start of each range only, so a pure zoom about a point still
    // counts as moving that axis.
    EXPECT_EQ(r.t0 != home.t0, GetParam().timeMoves);
    EXPECT_EQ(r.v0 != home.v0, GetParam().valueMoves);

    // Home and a double click bring the full view back.
    key(Qt::Key_Home);
    const Ranges back = ranges();
    EXPECT_DOUBLE_EQ(back.t0, home.t0);
    EXPECT_DOUBLE_EQ(back.v1, home.v1);
    // The gesture is applied again so that the double click has a changed view to restore.
    GetParam().apply(*this);
    mouse(QEvent::MouseButtonDblClick, inPlot(0.5, 0.5), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ranges().t1, home.t1);
    EXPECT_DOUBLE_EQ(ranges().v0, home.v0);
}

// Without modifiers, the wheel and "+" zoom the time axis only, while Control moves that zoom to
// the value axis. A plain drag pans both axes. A Shift drag narrows both to the dragged box. Arrow
// keys shift one axis. The lambda at the end names each test case after its gesture.
INSTANTIATE_TEST_SUITE_P(
    MouseAndKeys, Gestures,
    ::testing::Values(
        Gesture{"Wheel", [](MeasuredChart& c) { c.wheel({}); }, -1, 0, true, false},
        Gesture{"CtrlWheel", [](MeasuredChart& c) { c.wheel(Qt::ControlModifier); }, 0, -1, false,
                true},
        Gesture{"Drag", [](MeasuredChart& c) { c.drag(c.inPlot(0.5, 0.5), c.inPlot(0.6, 0.4)); }, 0,
                0, true, true},
        Gesture{"ShiftDrag",
                [](MeasuredChart& c) {
                    c.drag(c.inPlot(0.2, 0.2), c.inPlot(0.4, 0.6), Qt::ShiftModifier);
                },
                -1, -1, true, true},
        Gesture{"Plus", [](MeasuredChart& c) { c.key(Qt::Key_Plus); }, -1, 0, true, false},
        Gesture{"CtrlMinus", [](MeasuredChart& c) { c.key(Qt::Key_Minus, Qt::ControlModifier); }, 0,
                1, false, true},
        Gesture{"Left", [](MeasuredChart& c) { c.key(Qt::Key_Left); }, 0, 0, true, false},
        Gesture{"Up", [](MeasuredChart& c) { c.key(Qt::Key_Up); }, 0, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With measuring off, the value-axis gestures (Control wheel, Up key and the vertical part of a
// drag) leave the value range as it was, and no cursor exists.
TEST_F(MeasuredChart, WithoutMeasuringOnlyTheTimeAxisMoves) {
    chart.setMeasuring(false);
    const Ranges home = ranges();
    wheel(Qt::ControlModifier);
    key(Qt::Key_Up);
    drag(inPlot(0.5, 0.5), inPlot(0.6, 0.3));
    EXPECT_DOUBLE_EQ(ranges().v0, home.v0);
    EXPECT_DOUBLE_EQ(ranges().v1, home.v1);
    EXPECT_FALSE(chart.cursorTime(0));
}

TEST_F(MeasuredChart, ACursorIsDraggedWhereItIsGrabbedAndOnlyThere) {
    chart.setCursorTime(0, 20.0);
    chart.setCursorTime(1, 80.0);
    // Redraws so that both cursors are drawn at their times before the drag begins.
    chart.redraw();
    QSignalSpy moved(&chart, &Chart::cursorDragged);
    const QPoint a = plot()->mapFrom(&chart, chart.pointToPixel(20.0, 5.0));
    const QPoint to = plot()->mapFrom(&chart, chart.pointToPixel(50.0, 5.0));
    const Ranges before = ranges();
    // The drag starts 2 pixels right of cursor 0 at time 20, so it must still count as grabbing
    // that cursor. It ends at time 50, and the signal reports cursor index 0 and a time within
    // half a unit of 50.
    drag(a + QPoint(2, 0), to);
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 0);
    EXPECT_NEAR(moved.last().at(1).toDouble(), 50.0, 0.5);
    EXPECT_DOUBLE_EQ(ranges().t0, before.t0); // the drag moved the cursor, not the view

    moved.clear();
    // At 90 % of the width the press is far from both cursors (times 20 and 80), so the same drag
    // pans the view instead.
    drag(inPlot(0.9, 0.5), inPlot(0.95, 0.5)); // away from both cursors: pans
    EXPECT_EQ(moved.count(), 0);
    EXPECT_NE(ranges().t0, before.t0);
}

// A reference of other extents once rescaled the chart and squashed the
// live curves: the axes stay on them.
TEST_F(MeasuredChart, ReferencesLeaveTheValueExtentToTheLiveCurves) {
    // The first reference reaches beyond the live curve at both ends (-7 and 12), and the second
    // lies inside it. The extent must stay 0..5 from the live curve alone.
    chart.addReference({0, 50}, {-7, 12}, 0);
    chart.addReference({0, 50}, {1, 2}, 0);
    EXPECT_EQ(chart.referenceCount(), 2);
    double lo = 0, hi = 0;
    ASSERT_TRUE(chart.valueExtent(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    chart.clearReferences();
    EXPECT_EQ(chart.referenceCount(), 0);
}

} // namespace
