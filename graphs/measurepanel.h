#pragma once

#include "graphs/measure.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class Chart;
class QLineEdit;
class QTableWidget;

// The cursors A and B over a window's stacked charts and the table of the
// figures between them: the fields "cursor A" and "cursor B", the table
// "measurements" and "Copy". The charts share one time axis while attached.
class MeasurePanel : public QWidget {
    Q_OBJECT
  public:
    struct Curve {
        QString name;
        int chart = 1; // 1..4, for the column titles of exports
        QVector<double> x;
        QVector<double> y;
    };

    explicit MeasurePanel(QWidget* parent = nullptr);

    // Measures these charts: cursors drawn in each, dragged in any, and the
    // time axis zoomed and panned together.
    void attach(const std::vector<Chart*>& charts);
    // Lets go of the charts (their window is going).
    void detach() { charts_.clear(); }
    // The shown curves, a table column each. The samples of the first curve
    // give the cursor times; cursors keep their sample where it still exists,
    // else (or when both sat on the only one) go to the first and last
    // sample. Without samples there are no cursors. Without redraw the
    // charts show the cursors at their next replot.
    void setCurves(const std::vector<Curve>& curves, bool redraw = true);

    // Puts a cursor (0 = A, 1 = B) on the sample nearest to time.
    void setCursorTime(int which, double time);
    int cursorIndex(int which) const { return cursor_.at(which); }
    QLineEdit* cursorField(int which) const { return fields_.at(which); }
    QTableWidget* table() const { return table_; }
    // The table as tab-separated text with '.' decimals, as Copy puts it.
    QString tableText() const;
    // The table as shown: the column heads (after an empty corner), then a
    // row per figure with its name.
    QList<QStringList> shownTable() const;
    const std::vector<Curve>& curves() const { return curves_; }

    // For a window that draws fewer points than it keeps: the figures of
    // every curve between the cursors' times, from all its samples. Without
    // it the figures come from the drawn points. The table asks for them
    // only while the panel is shown.
    std::function<std::vector<Measure::Figures>(double a, double b)> figuresBetween;

  signals:
    // The curves or the cursors changed.
    void changed();

  public slots:
    void copyClick();

  protected:
    // The cursors are drawn while the panel is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::vector<Chart*> charts_;
    std::vector<Curve> curves_;
    std::array<QLineEdit*, 2> fields_{};
    std::array<int, 2> cursor_{-1, -1};
    QTableWidget* table_ = nullptr;
    QStringList names_;

    std::vector<Measure::Figures> figures() const;
    void cursorTyped(int which);
    void refresh(bool redraw = true);
};
