#pragma once

// Inside the chart wrappers only: a legend line of the plotting library.

#include <QFontMetrics>
#include <QStaticText>
#include <algorithm>
#include <qcustomplot.h>

// A legend line that lays its title out once, not at every plot: the title
// rarely changes while the curves are redrawn at every recording.
class LegendLine : public QCPPlottableLegendItem {
  public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

    QSize minimumOuterSizeHint() const override {
        if (!mPlottable)
            return {};
        const QSize icon = mParentLegend->iconSize();
        const QSize text = titleSize();
        return QSize(icon.width() + mParentLegend->iconTextPadding() + text.width() +
                         mMargins.left() + mMargins.right(),
                     std::max(text.height(), icon.height()) + mMargins.top() + mMargins.bottom());
    }

  protected:
    void draw(QCPPainter* painter) override {
        if (!mPlottable)
            return;
        const QSize icon = mParentLegend->iconSize();
        titleSize();
        painter->setFont(getFont());
        painter->setPen(QPen(getTextColor()));
        painter->drawStaticText(
            QPointF(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y()),
            title_);
        const QRect iconRect(mRect.topLeft(), icon);
        painter->save();
        painter->setClipRect(iconRect, Qt::IntersectClip);
        // The curve's line across the icon, as the library draws it.
        const double mid = iconRect.top() + iconRect.height() / 2.0;
        painter->setPen(mPlottable->pen());
        painter->drawLine(QLineF(iconRect.left(), mid, iconRect.right() + 5, mid));
        painter->restore();
    }

  private:
    QSize titleSize() const {
        const QString name = mPlottable->name();
        const QFont font = getFont();
        if (name != titleText_ || font != titleFont_) {
            titleText_ = name;
            titleFont_ = font;
            title_.setText(name);
            title_.setTextFormat(Qt::PlainText);
            title_.prepare(QTransform(), font);
            titleRect_ = QFontMetrics(font).boundingRect(
                0, 0, 0, mParentLegend->iconSize().height(), Qt::TextDontClip, name);
        }
        return titleRect_.size();
    }

    mutable QString titleText_;
    mutable QFont titleFont_;
    mutable QStaticText title_;
    mutable QRect titleRect_;
};
