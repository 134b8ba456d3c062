#pragma once

#include <QHeaderView>

class StringGrid;

// The title row (horizontal) or the fixed column (vertical) of a StringGrid.
// A grid that draws its cells itself draws these cells too; otherwise they
// keep the header look.
class StringGridHeader : public QHeaderView {
    Q_OBJECT
  public:
    StringGridHeader(Qt::Orientation orientation, StringGrid* grid);

    // The right and bottom grid lines of a fixed cell that drawCell drew.
    static void drawGridLines(QPainter& painter, const QRect& rect, QWidget* grid);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

  private:
    StringGrid* grid_;
};
