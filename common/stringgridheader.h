#pragma once

#include <QHeaderView>

class StringGrid;

// The title row (horizontal) or the fixed column (vertical) of a StringGrid.
// A grid that draws its cells itself draws these cells too; otherwise they
// keep the header look. A title sits where a cell's text would, 2 pixels in
// and up to the grid line, so the designed column widths hold their titles;
// one that is still cut shows whole in its tooltip.
class StringGridHeader : public QHeaderView {
    Q_OBJECT
  public:
    StringGridHeader(Qt::Orientation orientation, StringGrid* grid);

    // The right and bottom grid lines of a fixed cell that drawCell drew.
    static void drawGridLines(QPainter& painter, const QRect& rect, QWidget* grid);
    // The room a title has in a section of this width.
    int titleRoom(int sectionWidth) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;
    bool viewportEvent(QEvent* event) override;

  private:
    StringGrid* grid_;
};
