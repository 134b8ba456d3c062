/*
 * Shows up to three analysis parts beside the time charts: a spectrum, an XY view and a table of
 * fitted step models, all over the samples between the measuring panel's two cursors. attach()
 * places the view under the chart area in a vertical splitter and adds one checkable menu action
 * per part; the view shows while any part does. Each change of the panel calls schedule(), which
 * defers refresh() by a wait taken from the last refresh's cost. refresh() copies the cursor span
 * into span_ once, and each shown part draws from that copy. The fit part also puts model curves
 * over the time charts and removes them when it is hidden.
 */
#include "graphs/analysisview.h"

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "graphs/analysischart.h"
#include "graphs/chart.h"
#include "graphs/graphexport.h"
#include "graphs/measure.h"
#include "graphs/measuringactions.h"
#include "graphs/fourier.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Both arrays are indexed by Part, so their order must match the parts built in the constructor:
// spectrum, XY view, fit.
const char* const kPartNames[AnalysisView::PartCount] = {"spectrum", "xyview", "fitmodel"};
const char* const kPartCaptions[AnalysisView::PartCount] = {"Spectrum", "XY view", "Fit model"};

// Indexes the row captions and each column's cells; FitRows is the table's row count, so a new row
// needs a caption in the same place.
enum FitRow {
    RowModel,
    RowK,
    RowT,
    RowL,
    RowWn,
    RowZeta,
    RowNrmse,
    RowOvershootModel,
    RowOvershoot,
    RowSettlingModel,
    RowSettling,
    FitRows
};
const char* const kFitRows[FitRows] = {"model",
                                       "K",
                                       "T",
                                       "L",
                                       "ωn",
                                       "ζ",
                                       "NRMSE %",
                                       "overshoot % (model)",
                                       "overshoot % (measured)",
                                       "settling time (model)",
                                       "settling time (measured)"};

// Points of a fitted curve drawn over the span.
constexpr int kFitPoints = 300;

QString number(std::optional<double> v) {
    // Numbers use a decimal comma, as the charts' German locale does.
    return Measure::format(v, QLatin1Char(','));
}

std::span<const double> view(const QVector<double>& v) {
    // The span only borrows the vector's storage and is valid while the vector lives unchanged.
    return {v.constData(), static_cast<size_t>(v.size())};
}

// Pairs the samples of two curves taken at the same times.
AnalysisView::Pairs pairUp(const MeasurePanel::Curve& cx, const MeasurePanel::Curve& cy) {
    // A two-pointer walk over both time arrays that matches equal times; it pairs correctly only
    // when both arrays ascend. Each curve counts only up to the shorter of its x and y. Example:
    // times 0,1,2 against 1,2,3 give pairs at 1 and 2.
    AnalysisView::Pairs p;
    qsizetype i = 0, j = 0;
    const qsizetype nx = std::min(cx.x.size(), cx.y.size());
    const qsizetype ny = std::min(cy.x.size(), cy.y.size());
    while (i < nx && j < ny) {
        if (cx.x[i] < cy.x[j]) {
            ++i;
        } else if (cy.x[j] < cx.x[i]) {
            ++j;
        } else {
            // A NaN or infinite value on either side drops that time, but both walks still advance
            // past it.
            if (std::isfinite(cx.y[i]) && std::isfinite(cy.y[j])) {
                p.t << cx.x[i];
                p.x << cx.y[i];
                p.y << cy.y[j];
            }
            ++i;
            ++j;
        }
    }
    return p;
}

QString modelName(StepFit::Model m) {
    // Any model other than FOPDT is labelled SOPDT.
    return m == StepFit::Model::Fopdt ? QStringLiteral("FOPDT") : QStringLiteral("SOPDT");
}

} // namespace

AnalysisView::AnalysisView(MeasurePanel* panel, const std::vector<Chart*>& charts, QWidget* parent)
    : QWidget(parent), panel_(panel), charts_(charts) {
    setObjectName(QStringLiteral("analysis"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    // The order of the parts fixes their Part index and their place in the row.
    parts_ = {buildSpectrum(), buildXy(), buildFit()};
    for (int k = 0; k < PartCount; ++k) {
        parts_[k]->setObjectName(QLatin1String(kPartNames[k]));
        // Parts start hidden with their actions unchecked, so the two agree from the start.
        parts_[k]->hide();
        row->addWidget(parts_[k], 1);
        auto* a = new QAction(QLatin1String(kPartCaptions[k]), this);
        a->setObjectName(QLatin1String(kPartNames[k]) + QStringLiteral("menu"));
        a->setCheckable(true);
        connect(a, &QAction::toggled, this,
                [this, k](bool on) { guarded([&] { showPart(static_cast<Part>(k), on); }); });
        actions_[k] = a;
    }
    // Every panel change goes through the deferred refresh, not a direct redraw.
    connect(panel_, &MeasurePanel::changed, this, &AnalysisView::schedule);
}

AnalysisView* AnalysisView::attach(MeasurePanel* panel, const std::vector<Chart*>& charts,
                                   QWidget* chartArea, QMenu* menu,
                                   std::function<QString()> folder) {
    auto* column = new QSplitter(Qt::Vertical);
    column->setObjectName(QStringLiteral("analysissplitter"));
    column->setChildrenCollapsible(false);
    // The chart area's hidden state is read before it moves into the new column and set again
    // after, so the move neither shows nor hides it.
    const bool hidden = chartArea->isHidden();
    // Only a chart area inside a splitter gets replaced by the column in that splitter.
    if (auto* splitter = qobject_cast<QSplitter*>(chartArea->parentWidget()))
        splitter->replaceWidget(splitter->indexOf(chartArea), column);
    column->addWidget(chartArea);
    chartArea->setHidden(hidden);
    auto* view = new AnalysisView(panel, charts, column);
    view->folder = std::move(folder);
    column->addWidget(view);
    // The charts get three parts of the height to the view's two.
    column->setStretchFactor(0, 3);
    column->setStretchFactor(1, 2);
    // The view stays hidden until a part's action is checked.
    view->hide();
    menu->addSeparator();
    for (QAction* a : view->actions_)
        menu->addAction(a);
    return view;
}

void AnalysisView::setSecondsPerUnit(double seconds) {
    // A zero, negative or NaN value becomes 0, which keeps times in the time axis's units.
    secondsPerUnit_ = seconds > 0 ? seconds : 0;
    schedule();
}

void AnalysisView::showPart(Part part, bool on) {
    parts_.at(part)->setVisible(on);
    {
        // Blocking the action's signal lets code call showPart without toggled calling it again.
        const QSignalBlocker quiet(actions_[part]);
        actions_[part]->setChecked(on);
    }
    bool any = false;
    for (const QWidget* w : parts_)
        any |= !w->isHidden();
    // The whole view shows only while at least one part does.
    setVisible(any);
    // Hiding the fit part removes its model curves from the time charts.
    if (part == Fit && !on)
        clearFitCurves();
    refresh();
}

bool AnalysisView::partShown(Part part) const {
    return !parts_.at(part)->isHidden();
}

void AnalysisView::schedule() {
    // While one refresh is pending, further changes add none, since the pending one reads the
    // latest state; a hidden view waits until showPart refreshes it.
    if (pending_ || isHidden())
        return;
    pending_ = true;
    // The wait is ten times the last refresh's cost, less the time since that refresh started, and
    // never below 0. Example: a 20 ms refresh started 50 ms ago gives 200 − 50 = 150 ms; the first
    // call waits 0.
    const qint64 waitNs =
        lastRefresh_.isValid()
            ? std::max<qint64>(0, 10 * refreshCostNs_ - lastRefresh_.nsecsElapsed())
            : 0;
    QTimer::singleShot(static_cast<int>(waitNs / 1'000'000), this, [this] {
        // A direct refresh() in the meantime clears pending_, which turns this timer into a no-op.
        if (pending_)
            guarded([this] { refresh(); });
    });
}

void AnalysisView::refresh() {
    // Cleared first, so a change during the refresh schedules another one.
    pending_ = false;
    if (isHidden())
        return;
    lastRefresh_.start();
    span_ = spanCurves();
    if (partShown(Spectrum))
        drawSpectrum();
    if (partShown(Xy))
        drawXy();
    if (partShown(Fit))
        drawFit();
    // The cost is measured from the start of the refresh and sets the next wait in schedule().
    refreshCostNs_ = lastRefresh_.nsecsElapsed();
}

std::vector<MeasurePanel::Curve> AnalysisView::spanCurves() const {
    const std::vector<MeasurePanel::Curve>& curves = panel_->curves();
    // No curves or an unset cursor (negative index) means an empty span.
    if (curves.empty() || panel_->cursorIndex(0) < 0 || panel_->cursorIndex(1) < 0)
        return {};
    // The cursors may be in either order; a is the lower index.
    const int a = std::min(panel_->cursorIndex(0), panel_->cursorIndex(1));
    const int b = std::max(panel_->cursorIndex(0), panel_->cursorIndex(1));
    const QVector<double>& times = curves.front().x;
    // Cursor indexes refer to the first curve's times; if the upper one is past them, the span is
    // empty.
    if (b >= times.size())
        return {};
    // When samplesBetween is set, it supplies the span from the times at the two cursors instead
    // of cutting the panel's curves here.
    if (samplesBetween)
        return samplesBetween(times[a], times[b]);
    std::vector<MeasurePanel::Curve> out;
    for (const MeasurePanel::Curve& c : curves) {
        const qsizetype n = std::min(c.x.size(), c.y.size());
        // Each curve is cut to indexes a..b inclusive, clipped to its own length. Example: a = 2,
        // b = 5 on 4 samples gives count 2, samples 2 and 3; a at or past the end gives count 0.
        const qsizetype end = std::min<qsizetype>(b + 1, n);
        const qsizetype count = std::max<qsizetype>(0, end - a);
        out.push_back({c.name, c.chart, c.x.mid(a, count), c.y.mid(a, count)});
    }
    return out;
}

QColor AnalysisView::colorOf(const MeasurePanel::Curve& curve) const {
    // Chart numbers count from 1; a curve takes the colour of the active chart curve with the same
    // title.
    if (curve.chart >= 1 && curve.chart <= static_cast<int>(charts_.size())) {
        const Chart* chart = charts_[static_cast<size_t>(curve.chart - 1)];
        for (int c = 0; c < Chart::kCurves; ++c)
            if (chart->curveActive(c) && chart->curveTitle(c) == curve.name)
                return chart->curveColor(c);
    }
    // Otherwise the colour follows the curve's place in the panel's list; a curve missing from
    // that list gets the index just past its end.
    int index = 0;
    for (const MeasurePanel::Curve& c : panel_->curves()) {
        if (c.name == curve.name && c.chart == curve.chart)
            break;
        ++index;
    }
    return Chart::defaultColor(index);
}

// The curve's name with its chart's value-axis title, which carries its unit.
QString AnalysisView::unitTitle(const MeasurePanel::Curve& curve) const {
    QString title;
    if (curve.chart >= 1 && curve.chart <= static_cast<int>(charts_.size()))
        title = charts_[static_cast<size_t>(curve.chart - 1)]->valueAxisTitle();
    // Example: name "Speed" with axis title "rpm" gives "Speed (rpm)"; with no title it is just
    // "Speed".
    return title.isEmpty() ? curve.name : QStringLiteral("%1 (%2)").arg(curve.name, title);
}

// --- spectrum -------------------------------------------------------------------------

QWidget* AnalysisView::buildSpectrum() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    spectrumChart_ = new AnalysisChart(box);
    spectrumChart_->setObjectName(QStringLiteral("spectrumchart"));
    column->addWidget(spectrumChart_, 1);
    auto* row = new QHBoxLayout;
    decibels_ = new QCheckBox(QStringLiteral("dB"), box);
    decibels_->setObjectName(QStringLiteral("spectrumdb"));
    decibels_->setToolTip(QStringLiteral("Amplitudes in decibels instead of the curves' units."));
    // Switching decibels redraws only the spectrum, from the span already held.
    connect(decibels_, &QCheckBox::toggled, this, [this] { guarded([this] { drawSpectrum(); }); });
    row->addWidget(decibels_);
    peaks_ = new QLabel(box);
    peaks_->setObjectName(QStringLiteral("spectrumpeak"));
    peaks_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(peaks_, 1);
    column->addLayout(row);
    return box;
}

void AnalysisView::drawSpectrum() {
    spectrumChart_->clear();
    const bool db = decibels_->isChecked();
    bool hertz = false;
    QStringList lines;
    for (const MeasurePanel::Curve& c : span_) {
        // The sample period in seconds is the mean spacing of the times times secondsPerUnit_;
        // without a unit, 0 is passed.
        const double period =
            secondsPerUnit_ > 0 ? Spectrum::meanPeriod(view(c.x)) * secondsPerUnit_ : 0;
        const Spectrum::Result r = Spectrum::compute(view(c.y), period);
        // The last curve's hertz flag chooses the frequency axis title.
        hertz = r.hertz;
        QVector<double> amplitude;
        amplitude.reserve(static_cast<qsizetype>(r.amplitude.size()));
        for (double a : r.amplitude)
            amplitude << (db ? Spectrum::decibels(a) : a);
        const QColor color = colorOf(c);
        spectrumChart_->addLine(QVector<double>(r.frequency.begin(), r.frequency.end()), amplitude,
                                color, c.name);
        // A curve without a peak is still drawn and listed, but gets no marker.
        if (!r.peak) {
            lines << QStringLiteral("%1: no peak").arg(c.name);
            continue;
        }
        // The peak amplitude is converted like the line, so the marker sits on the drawn curve.
        const double shown = db ? Spectrum::decibels(r.peak->amplitude) : r.peak->amplitude;
        spectrumChart_->addMarker(r.peak->frequency, shown, color, number(r.peak->frequency));
        lines << QStringLiteral("%1: peak at %2 %3, amplitude %4%5")
                     .arg(c.name, number(r.peak->frequency),
                          r.hertz ? QStringLiteral("Hz") : QStringLiteral("cycles per sample"),
                          number(shown), db ? QStringLiteral(" dB") : QString());
    }
    spectrumChart_->setAxisTitles(
        hertz ? QStringLiteral("frequency (Hz)") : QStringLiteral("frequency (cycles per sample)"),
        db ? QStringLiteral("amplitude (dB)") : QStringLiteral("amplitude"));
    // One text line per curve; the accessible name copies the text for screen readers.
    peaks_->setText(lines.join(QLatin1Char('\n')));
    peaks_->setAccessibleName(peaks_->text());
    spectrumChart_->plot();
}

// --- XY view --------------------------------------------------------------------------

QWidget* AnalysisView::buildXy() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    xCurve_ = new QComboBox(box);
    xCurve_->setObjectName(QStringLiteral("xcurve"));
    xCurve_->setAccessibleName(QStringLiteral("X"));
    yCurve_ = new QComboBox(box);
    yCurve_->setObjectName(QStringLiteral("ycurve"));
    yCurve_->setAccessibleName(QStringLiteral("Y"));
    row->addWidget(new QLabel(QStringLiteral("X:"), box));
    row->addWidget(xCurve_, 1);
    row->addWidget(new QLabel(QStringLiteral("Y:"), box));
    row->addWidget(yCurve_, 1);
    for (QComboBox* combo : {xCurve_, yCurve_})
        connect(combo, &QComboBox::activated, this, [this] { guarded([this] { drawXy(); }); });
    auto* csv = new QPushButton(QStringLiteral("Export CSV..."), box);
    csv->setObjectName(QStringLiteral("xyexportcsv"));
    csv->setToolTip(QStringLiteral("Writes the pairs between the cursors as CSV."));
    connect(csv, &QPushButton::clicked, this, [this] { guarded([this] { xyExportCsvClick(); }); });
    auto* picture = new QPushButton(QStringLiteral("Export picture..."), box);
    picture->setObjectName(QStringLiteral("xyexportpicture"));
    connect(picture, &QPushButton::clicked, this,
            [this] { guarded([this] { xyExportPictureClick(); }); });
    row->addWidget(csv);
    row->addWidget(picture);
    column->addLayout(row);
    xyChart_ = new AnalysisChart(box);
    xyChart_->setObjectName(QStringLiteral("xychart"));
    column->addWidget(xyChart_, 1);
    return box;
}

AnalysisView::Pairs AnalysisView::xyPairs() const {
    const int x = xCurve_->currentIndex(), y = yCurve_->currentIndex();
    // A chosen index outside the current span gives no pairs.
    if (x < 0 || y < 0 || x >= static_cast<int>(span_.size()) ||
        y >= static_cast<int>(span_.size()))
        return {};
    return pairUp(span_[static_cast<size_t>(x)], span_[static_cast<size_t>(y)]);
}

void AnalysisView::drawXy() {
    // The choices stay while the same curves are shown.
    QStringList names;
    for (const MeasurePanel::Curve& c : span_)
        names << c.name;
    QStringList listed;
    for (int i = 0; i < xCurve_->count(); ++i)
        listed << xCurve_->itemText(i);
    // The lists are refilled only when the span's curve names change, so a user's choice stays
    // across cursor moves.
    if (names != listed) {
        for (QComboBox* combo : {xCurve_, yCurve_}) {
            const QSignalBlocker quiet(combo);
            combo->clear();
            combo->addItems(names);
        }
        xCurve_->setCurrentIndex(names.isEmpty() ? -1 : 0);
        // Defaults: X is the first curve and Y the second, or the first when only one exists.
        // Example: names a, b, c give 0 and 1; just a gives 0 and 0; none gives −1 and −1.
        yCurve_->setCurrentIndex(names.size() > 1 ? 1 : names.isEmpty() ? -1 : 0);
    }
    xyChart_->clear();
    const int xi = xCurve_->currentIndex(), yi = yCurve_->currentIndex();
    // With nothing chosen, the empty chart is still plotted so its axes refit.
    if (xi < 0 || yi < 0) {
        xyChart_->plot();
        return;
    }
    const MeasurePanel::Curve& cx = span_[static_cast<size_t>(xi)];
    const MeasurePanel::Curve& cy = span_[static_cast<size_t>(yi)];
    // The whole of both curves in grey, the span between the cursors in
    // the y curve's colour, and its ends marked with the cursors' names.
    const std::vector<MeasurePanel::Curve>& all = panel_->curves();
    // Finds the full panel curve with the same name and chart, and falls back to the span's own
    // copy when there is none.
    const auto whole = [&](const MeasurePanel::Curve& c) {
        for (const MeasurePanel::Curve& w : all)
            if (w.name == c.name && w.chart == c.chart)
                return w;
        return c;
    };
    // The grey context path is added first so the coloured span path is drawn over it.
    const Pairs context = pairUp(whole(cx), whole(cy));
    xyChart_->addPath(context.x, context.y, QColor(0xC0, 0xC0, 0xC0), QString());
    const Pairs span = xyPairs();
    xyChart_->addPath(span.x, span.y, colorOf(cy),
                      QStringLiteral("%1 against %2").arg(cy.name, cx.name), 2);
    // Markers go on the first and last pairs, named after cursors A and B.
    if (!span.t.isEmpty()) {
        xyChart_->addMarker(span.x.front(), span.y.front(), QColor(0x00, 0x80, 0x80),
                            QStringLiteral("A"));
        xyChart_->addMarker(span.x.back(), span.y.back(), QColor(0x80, 0x00, 0x80),
                            QStringLiteral("B"));
    }
    xyChart_->setAxisTitles(unitTitle(cx), unitTitle(cy));
    xyChart_->plot();
}

void AnalysisView::xyExportCsvClick() {
    const int x = xCurve_->currentIndex(), y = yCurve_->currentIndex();
    // Exporting needs both curves chosen.
    if (x < 0 || y < 0)
        return;
    const QString path = dialogs().saveFile(QStringLiteral("Export CSV"), folder(), {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const Pairs p = xyPairs();
    const MeasurePanel::Curve& cx = span_[static_cast<size_t>(x)];
    const MeasurePanel::Curve& cy = span_[static_cast<size_t>(y)];
    // The CSV holds each pair's time followed by the x and y curves' values at that time.
    GraphExport::writeCsv(path, p.t, {{cx.name, cx.chart, p.x}, {cy.name, cy.chart, p.y}});
}

void AnalysisView::xyExportPictureClick() {
    PictureCaption caption;
    // The title names the y curve against the x curve, as the chart's line name does.
    caption.title = QStringLiteral("XY view: %1 against %2")
                        .arg(yCurve_->currentText(), xCurve_->currentText());
    MeasuringActions::exportPicture(folder(), xyChart_, caption);
}

// --- fit ------------------------------------------------------------------------------

QWidget* AnalysisView::buildFit() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The table starts with its fixed rows and no columns; drawFit adds one column per curve in
    // the span.
    fitTable_ = new QTableWidget(FitRows, 0, box);
    fitTable_->setObjectName(QStringLiteral("fittable"));
    fitTable_->setAccessibleName(QStringLiteral("fitted models"));
    fitTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList rows;
    for (const char* r : kFitRows)
        rows << QString::fromUtf8(r);
    fitTable_->setVerticalHeaderLabels(rows);
    // Columns as wide as their figures, scrolled where the view is narrow.
    fitTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows as high as their text, so that the predicted and measured
    // figures show without scrolling.
    fitTable_->verticalHeader()->setDefaultSectionSize(fitTable_->fontMetrics().height() + 4);
    column->addWidget(fitTable_, 1);
    fitNote_ = new QLabel(box);
    fitNote_->setObjectName(QStringLiteral("fitnote"));
    fitNote_->setWordWrap(true);
    column->addWidget(fitNote_);
    return box;
}

void AnalysisView::clearFitCurves() {
    for (Chart* chart : charts_) {
        // Charts without overlays are skipped, so they are not redrawn for nothing.
        if (chart->overlayCount() == 0)
            continue;
        chart->setOverlays({});
        chart->redraw();
    }
}

void AnalysisView::drawFit() {
    // The factor turns sample times into seconds, or leaves them as they are when no unit is set.
    const double scale = secondsPerUnit_ > 0 ? secondsPerUnit_ : 1;
    // Model curves are gathered per chart, indexed by chart number minus 1.
    std::vector<std::vector<Chart::Overlay>> overlays(charts_.size());
    QStringList names;
    for (const MeasurePanel::Curve& c : span_)
        names << c.name;
    fitTable_->setColumnCount(static_cast<int>(span_.size()));
    // The columns are reset on each draw, so they always match the current span's curves.
    fitTable_->setHorizontalHeaderLabels(names);
    for (int col = 0; col < static_cast<int>(span_.size()); ++col) {
        const MeasurePanel::Curve& c = span_[static_cast<size_t>(col)];
        const qsizetype n = std::min(c.x.size(), c.y.size());
        // Times are copied and scaled; the values are read in place.
        std::vector<double> t(c.x.begin(), c.x.begin() + n);
        for (double& v : t)
            v *= scale;
        const std::span<const double> y(c.y.constData(), static_cast<size_t>(n));
        std::array<QString, FitRows> cells;
        // A fit needs at least two samples and always covers the whole span, from index 0 to n −
        // 1.
        const auto r = n > 1 ? StepFit::fit(t, y, 0, static_cast<int>(n) - 1) : std::nullopt;
        if (!r) {
            cells[RowModel] = QStringLiteral("no step");
        } else {
            const StepFit::Fit& best = r->better();
            // The T row belongs only to FOPDT; the ωn and ζ rows belong only to SOPDT.
            const bool first = best.model == StepFit::Model::Fopdt;
            const Measure::Figures measured = Measure::compute(t, y, 0, static_cast<int>(n) - 1);
            cells[RowModel] = modelName(best.model);
            cells[RowK] = number(best.K);
            cells[RowT] = first ? number(best.T) : QString();
            cells[RowL] = number(best.L);
            cells[RowWn] = first ? QString() : number(best.wn);
            cells[RowZeta] = first ? QString() : number(best.zeta);
            cells[RowNrmse] = number(best.nrmsePct);
            // The model overshoot and settling rows always come from the SOPDT fit, even when
            // FOPDT is shown.
            cells[RowOvershootModel] = number(r->sopdt.overshootPct());
            cells[RowOvershoot] = number(measured[Measure::OvershootPercent]);
            cells[RowSettlingModel] = number(r->sopdt.settlingTime());
            cells[RowSettling] = number(measured[Measure::SettlingTime]);
            if (c.chart >= 1 && c.chart <= static_cast<int>(charts_.size())) {
                Chart::Overlay o;
                o.color = colorOf(c);
                o.title = QStringLiteral("%1 (%2)").arg(c.name, modelName(best.model));
                // The model curve spans the first to the last time in axis units, while best.at
                // takes time since the start in seconds. Example: x0 = 10, x1 = 20 spaces the 300
                // points by 10/299, and the last point evaluates at 10 × scale.
                const double x0 = c.x.front(), x1 = c.x[n - 1];
                for (int i = 0; i < kFitPoints; ++i) {
                    const double x = x0 + (x1 - x0) * i / (kFitPoints - 1);
                    o.x << x;
                    o.y << best.at((x - x0) * scale);
                }
                // A curve whose chart number is out of range still gets its table column, but no
                // model curve.
                overlays[static_cast<size_t>(c.chart - 1)].push_back(o);
            }
        }
        // Every row gets an item, empty where a row does not apply, so no figure from an earlier
        // draw remains.
        for (int row = 0; row < FitRows; ++row) {
            auto* item = new QTableWidgetItem(cells[static_cast<size_t>(row)]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            fitTable_->setItem(row, col, item);
        }
    }
    fitNote_->setText(secondsPerUnit_ > 0
                          ? QStringLiteral("Times in seconds; the step counts from cursor A.")
                          : QStringLiteral("Times in the time axis's units; the step counts "
                                           "from cursor A."));
    // Every chart gets its list, empty ones included, which removes model curves left from a
    // previous span.
    for (size_t k = 0; k < charts_.size(); ++k) {
        charts_[k]->setOverlays(overlays[k]);
        charts_[k]->redraw();
    }
}
