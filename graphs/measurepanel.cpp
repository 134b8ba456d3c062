/*
 * A widget that keeps two cursors as sample indices into the first curve, shows their times in
 * editable fields, and fills a table with the figures between them. Cursors move through chart
 * drags wired in attach, through typed times, or through setCurves. Each change goes through
 * refresh, which sets the cursor time in every attached chart and field, emits changed and
 * rewrites the table from figures(). figures() uses the figuresBetween hook when it is set, else
 * Measure::compute on each curve's drawn points. The chart pointers are only held, and detach
 * clears them.
 */
#include "measurepanel.h"

#include "graphs/chart.h"
#include "values/representation.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const char* const kCursorNames[2] = {"cursor A", "cursor B"};

} // namespace

MeasurePanel::MeasurePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("measurepanel"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (int k = 0; k < 2; ++k) {
        auto* field = new QLineEdit(this);
        // Object names cursorA and cursorB come from 'A' + k.
        field->setObjectName(QStringLiteral("cursor%1").arg(QLatin1Char('A' + k)));
        field->setAccessibleName(QLatin1String(kCursorNames[k]));
        field->setToolTip(QStringLiteral("Time of %1; it snaps to the nearest sample.")
                              .arg(QLatin1String(kCursorNames[k])));
        connect(field, &QLineEdit::editingFinished, this, [this, k] { cursorTyped(k); });
        form->addRow(QStringLiteral("%1:").arg(QLatin1String(kCursorNames[k])), field);
        fields_[k] = field;
    }
    column->addLayout(form);
    // One row per figure; setCurves adds a column per curve.
    table_ = new QTableWidget(Measure::FigureCount, 0, this);
    table_->setObjectName(QStringLiteral("measurements"));
    table_->setAccessibleName(QStringLiteral("measurements"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalHeaderLabels(Measure::figureNames());
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    column->addWidget(table_, 1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setToolTip(QStringLiteral("Copies the table as tab-separated text."));
    connect(copy, &QPushButton::clicked, this, &MeasurePanel::copyClick);
    column->addWidget(copy);
}

void MeasurePanel::attach(const std::vector<Chart*>& charts) {
    charts_ = charts;
    for (Chart* chart : charts_) {
        // Turns on measuring in each chart as it is attached.
        chart->setMeasuring(true);
        // A drag in any chart moves the shared cursor, and refresh then draws it in every chart.
        connect(chart, &Chart::cursorDragged, this,
                [this](int which, double time) { setCursorTime(which, time); });
        // Zooming or panning one chart sets the same range on the others; the chart that changed
        // is skipped.
        connect(chart, &Chart::timeRangeChanged, this, [this, chart](double lo, double hi) {
            for (Chart* other : charts_)
                if (other != chart)
                    other->setTimeRange(lo, hi);
        });
    }
}

void MeasurePanel::setCurves(const std::vector<Curve>& curves, bool redraw) {
    curves_ = curves;
    // Only the first curve's samples are counted, because cursors index that curve.
    const int samples = curves_.empty() ? 0 : static_cast<int>(curves_.front().x.size());
    // No samples, no cursors; the first samples after none or one get
    // both, at the ends.
    if (samples == 0)
        cursor_ = {-1, -1};
    else if (cursor_[0] < 0 || cursor_[1] < 0 || cursor_[0] >= samples || cursor_[1] >= samples ||
             (cursor_[0] == 0 && cursor_[1] == 0))
        cursor_ = {0, samples - 1};
    QStringList names;
    for (const Curve& c : curves_)
        names << c.name;
    // A plot of the same curves (every recording) leaves the columns alone.
    if (names != names_) {
        table_->setColumnCount(static_cast<int>(curves_.size()));
        table_->setHorizontalHeaderLabels(names);
        names_ = names;
    }
    // Refresh runs even when the columns stay, since cursors or values may have changed.
    refresh(redraw);
}

void MeasurePanel::setCursorTime(int which, double time) {
    if (curves_.empty())
        return;
    const QVector<double>& x = curves_.front().x;
    // The cursor goes to the nearest sample of the first curve: time 2.4 with samples at 2 and 3
    // picks 2.
    const int index = Measure::snap(std::span<const double>(x.constData(), x.size()), time);
    if (index < 0)
        return;
    // at() throws for any which other than 0 or 1.
    cursor_.at(which) = index;
    refresh();
}

void MeasurePanel::cursorTyped(int which) {
    const QString text = fields_[which]->text().trimmed();
    if (const auto t = Representation::parseFractionEitherPoint(text))
        setCursorTime(which, *t);
    else
        refresh(); // the cursor's time goes back into the field
}

std::vector<Measure::Figures> MeasurePanel::figures() const {
    std::vector<Measure::Figures> out;
    // The cursor order does not matter: A at 80 and B at 20 measure 20..80.
    const int a = std::min(cursor_[0], cursor_[1]);
    const int b = std::max(cursor_[0], cursor_[1]);
    if (figuresBetween) {
        // Empty figures, one per curve, keep the columns aligned when there are no cursors.
        if (curves_.empty() || a < 0 || b >= curves_.front().x.size())
            return std::vector<Measure::Figures>(curves_.size());
        // The hook gets the first curve's times at the cursors and computes over all the kept
        // samples.
        return figuresBetween(curves_.front().x[a], curves_.front().x[b]);
    }
    for (const Curve& c : curves_) {
        // A curve too short for the cursors gets an empty column instead of an out-of-range read.
        if (a < 0 || b >= c.y.size() || b >= c.x.size()) {
            out.emplace_back();
            continue;
        }
        out.push_back(Measure::compute(std::span<const double>(c.x.constData(), c.x.size()),
                                       std::span<const double>(c.y.constData(), c.y.size()), a, b));
    }
    return out;
}

void MeasurePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void MeasurePanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide by the system, such as minimising, keeps the cursors drawn; only an explicit hide
    // removes them from the charts.
    if (event->spontaneous())
        return;
    for (Chart* chart : charts_) {
        chart->setCursorTime(0, std::nullopt);
        chart->setCursorTime(1, std::nullopt);
        chart->redraw();
    }
}

void MeasurePanel::refresh(bool redraw) {
    // A hidden panel gives no cursor time, so the loop below clears the cursors in the charts and
    // the fields.
    const bool any = !curves_.empty() && cursor_[0] >= 0 && !isHidden();
    for (int k = 0; k < 2; ++k) {
        const std::optional<double> t =
            any ? std::optional<double>(curves_.front().x[cursor_[k]]) : std::nullopt;
        for (Chart* chart : charts_)
            chart->setCursorTime(k, t);
        // Fields show ',' decimals; they are empty without a cursor.
        fields_[k]->setText(Measure::format(t, QLatin1Char(',')));
    }
    if (redraw)
        for (Chart* chart : charts_)
            chart->redraw();
    // changed is emitted before the table is filled, and even when the fill is skipped.
    emit changed();
    // Figures from all the samples cost; they are made when the panel shows.
    if (figuresBetween && isHidden())
        return;
    const auto f = figures();
    for (int col = 0; col < static_cast<int>(f.size()); ++col)
        for (int row = 0; row < Measure::FigureCount; ++row) {
            const QString text = Measure::cellText(f[col], row, QLatin1Char(','));
            // Existing items are reused and rewritten only when their text differs; new ones are
            // right-aligned.
            if (QTableWidgetItem* item = table_->item(row, col)) {
                if (item->text() != text)
                    item->setText(text);
                continue;
            }
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, col, item);
        }
}

QString MeasurePanel::tableText() const {
    QStringList names;
    for (const Curve& c : curves_)
        names << c.name;
    return Measure::tableText(names, figures());
}

QList<QStringList> MeasurePanel::shownTable() const {
    QList<QStringList> rows;
    // An empty corner cell, then the column heads as setCurves set them.
    rows << (QStringList{QString()} + names_);
    const QStringList figureNames = Measure::figureNames();
    for (int r = 0; r < table_->rowCount(); ++r) {
        // value() gives an empty name for a row beyond the figure names.
        QStringList row{figureNames.value(r)};
        for (int c = 0; c < table_->columnCount(); ++c)
            row << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

void MeasurePanel::copyClick() {
    // The clipboard gets '.' decimals, unlike the ',' shown in the table.
    QApplication::clipboard()->setText(tableText());
}
