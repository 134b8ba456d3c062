/*
 * Places a row of QLabel panels inside a QStatusBar by hand and, when asked, shrinks each panel's
 * font until its text fits. Every width starts at 80. layoutPanels places the panels left to right
 * on each resize or width change. fitText runs again after each change of text, width, font or the
 * shrink setting, since any of these can change whether a text fits.
 */
#include "panelstatusbar.h"

#include "common/widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace {

constexpr int kSmallestPixels = 8;

} // namespace

PanelStatusBar::PanelStatusBar(int panels, const QString& namePrefix, QWidget* parent)
    : QStatusBar(parent), widths_(static_cast<size_t>(panels), 80) {
    setSizeGripEnabled(false);
    // Plain also inside a bold window.
    QFont plain = programFont();
    plain.setBold(false);
    setFont(plain);
    for (int i = 0; i < panels; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(namePrefix + QString::number(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        panels_.push_back(label);
    }
}

QString PanelStatusBar::panelText(int panel) const {
    return panels_.at(panel)->text();
}

void PanelStatusBar::setPanelText(int panel, const QString& text) {
    QLabel* label = panels_.at(panel);
    label->setText(text);
    // Screen readers announce the name first; it is what the panel shows.
    label->setAccessibleName(text);
    fitText(label);
}

int PanelStatusBar::panelWidth(int panel) const {
    return widths_.at(panel);
}

void PanelStatusBar::setPanelWidth(int panel, int width) {
    widths_.at(panel) = width;
    layoutPanels();
}

void PanelStatusBar::setShrinkToFit(bool on) {
    shrinkToFit_ = on;
    for (QLabel* label : panels_)
        fitText(label);
}

void PanelStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    layoutPanels();
}

void PanelStatusBar::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        for (QLabel* label : panels_)
            fitText(label);
}

void PanelStatusBar::layoutPanels() {
    int fixed = 0;
    for (int w : widths_)
        fixed += std::max(0, w);
    int x = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        // Example: widths 80, -1 and 60 on a 400 pixel bar give the middle panel 400 - 140 = 260.
        // Every -1 panel gets that whole rest.
        const int w = widths_[i] >= 0 ? widths_[i] : std::max(0, width() - fixed);
        panels_[i]->setGeometry(x, 0, w, height());
        x += w;
        fitText(panels_[i]);
    }
}

void PanelStatusBar::fitText(QLabel* label) const {
    QFont f = font();
    if (shrinkToFit_) {
        const int room = label->contentsRect().width() - 2 * label->margin() - 2;
        const auto fits = [&](const QFont& candidate) {
            return QFontMetricsF(candidate).horizontalAdvance(label->text()) <= room;
        };
        if (!fits(f)) {
            // Narrower letters first, then smaller ones; glyphs keep their
            // exact widths instead of being rounded up each.
            QFont narrow = f;
            narrow.setHintingPreference(QFont::PreferVerticalHinting);
            narrow.setStretch(QFont::Condensed);
            // Shrinks one pixel at a time and stops at 8 pixels even if the text still does not
            // fit.
            while (narrow.pixelSize() > kSmallestPixels && !fits(narrow))
                narrow.setPixelSize(narrow.pixelSize() - 1);
            f = narrow;
        }
    }
    // The bar's own font is inherited, so that a later change of it reaches
    // the panel.
    label->setFont(f == font() ? QFont() : f);
}
