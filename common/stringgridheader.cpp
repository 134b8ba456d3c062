#include "common/stringgridheader.h"

#include "common/stringgrid.h"

#include <QPainter>

StringGridHeader::StringGridHeader(Qt::Orientation orientation, StringGrid* grid)
    : QHeaderView(orientation, grid), grid_(grid) {}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    if (grid_->drawCell) {
        const int col = orientation() == Qt::Horizontal ? section : 0;
        const int row = orientation() == Qt::Horizontal ? 0 : section;
        painter->save();
        const bool done = grid_->drawCell(*painter, rect, col, row);
        painter->restore();
        if (done)
            return;
    }
    QHeaderView::paintSection(painter, rect, section);
}
