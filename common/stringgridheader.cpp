/*
 * A header view for a StringGrid's title row or fixed column. It shares the grid's drawCell hook,
 * maps a section to the (col, row) of the cell it stands for, and adds grid lines after a section
 * that drawCell painted. All headers share one proxy style that narrows the label rectangle so
 * that titles start at the cells' text indent. A horizontal header shows a tooltip only for a
 * title wider than that label room.
 */
#include "common/stringgridheader.h"

#include "common/stringgrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {

// The cells' text indent; a title may run up to the grid line.
constexpr int kTitleIndent = 2;

class TitleStyle : public QProxyStyle {
  public:
    // Proxies a new instance of the current application style, looked up by name, so every other
    // element looks as before.
    TitleStyle() : QProxyStyle(QApplication::style()->name()) {}
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_HeaderLabel)
            return option->rect.adjusted(kTitleIndent, 0, -1, 0);
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// One for every header of the program; it lives as long as the application.
QStyle* titleStyle() {
    // The QPointer becomes null if the style is deleted, so the next call builds a new one; the
    // application instance as parent ties its lifetime to the application's.
    static QPointer<TitleStyle> style;
    if (!style) {
        style = new TitleStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

StringGridHeader::StringGridHeader(Qt::Orientation orientation, StringGrid* grid)
    : QHeaderView(orientation, grid), grid_(grid) {
    setStyle(titleStyle());
}

int StringGridHeader::titleRoom(int sectionWidth) const {
    QStyleOptionHeader option;
    // Only the width is measured; the height is the header's own.
    option.rect = QRect(0, 0, sectionWidth, height());
    return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    if (grid_->drawCell) {
        // A horizontal header's section is a column in row 0, and a vertical header's section is a
        // row in column 0.
        const int col = orientation() == Qt::Horizontal ? section : 0;
        const int row = orientation() == Qt::Horizontal ? 0 : section;
        painter->save();
        const bool done = grid_->drawCell(*painter, rect, col, row);
        painter->restore();
        if (done) {
            // The grid lines are drawn after drawCell, on the painter state restored from before
            // the hook ran.
            drawGridLines(*painter, rect, grid_);
            return;
        }
    }
    QHeaderView::paintSection(painter, rect, section);
}

bool StringGridHeader::viewportEvent(QEvent* event) {
    // Only tooltips over the title row are handled here; every other event keeps the default
    // handling.
    if (event->type() != QEvent::ToolTip || orientation() != Qt::Horizontal)
        return QHeaderView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int section = logicalIndexAt(help->pos());
    // logicalIndexAt gives -1 over empty space past the last section, which yields no title and
    // hides the tooltip.
    const QString title =
        section < 0 ? QString() : model()->headerData(section, orientation()).toString();
    if (!title.isEmpty() &&
        fontMetrics().horizontalAdvance(title) > titleRoom(sectionSize(section)))
        QToolTip::showText(help->globalPos(), title, viewport());
    else
        QToolTip::hideText();
    // Returning true marks the tooltip event as handled even when the tooltip was hidden.
    return true;
}

void StringGridHeader::drawGridLines(QPainter& painter, const QRect& rect, QWidget* grid) {
    // The lines the view draws between the other cells.
    QStyleOption option;
    option.initFrom(grid);
    const auto hint = grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid);
    painter.save();
    // The style hint returns the colour as an int, which is read back as an ARGB value.
    painter.setPen(QColor::fromRgba(static_cast<QRgb>(hint)));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}
