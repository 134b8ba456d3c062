#include "common/stringgridheader.h"

#include "common/stringgrid.h"

#include <QPainter>
#include <QStyleOption>

StringGridHeader::StringGridHeader(Qt::Orientation orientation, StringGrid* grid)
    : QHeaderView(orientation, grid), grid_(grid) {}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    if (grid_->drawCell) {
        const int col = orientation() == Qt::Horizontal ? section : 0;
        const int row = orientation() == Qt::Horizontal ? 0 : section;
        painter->save();
        const bool done = grid_->drawCell(*painter, rect, col, row);
        painter->restore();
        if (done) {
            drawGridLines(*painter, rect, grid_);
            return;
        }
    }
    QHeaderView::paintSection(painter, rect, section);
}

void StringGridHeader::drawGridLines(QPainter& painter, const QRect& rect, QWidget* grid) {
    // The lines the view draws between the other cells.
    QStyleOption option;
    option.initFrom(grid);
    const auto hint = grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid);
    painter.save();
    painter.setPen(QColor::fromRgba(static_cast<QRgb>(hint)));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}
