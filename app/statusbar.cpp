/*
 * Sets up the four-panel status bar, paints its background from its own palette, gives the last
 * panel whatever width the others leave, and centres a progress bar over the panels.
 */
#include "statusbar.h"

#include <QApplication>
#include <QPalette>
#include <QProgressBar>

// "connect: fail" and "St-code:FFFF" fit the 80-pixel panels in the bar's
// program's plain font.
StatusBar::StatusBar(QWidget* parent)
    : PanelStatusBar(panelCount, QStringLiteral("StatusBar1Panel"), parent) {
    // Without auto-fill, the Window colour set by setColor would not be painted.
    setAutoFillBackground(true);
    setColor(buttonFace());
}

void StatusBar::fitLastPanel() {
    int rest = width();
    for (int i = 0; i < panelCount - 1; ++i)
        rest -= panelWidth(i);
    // With a 300-pixel bar and three 80-pixel panels, the last panel gets 60. A bar narrower than
    // 240 gives it 0.
    setPanelWidth(panelCount - 1, std::max(0, rest));
}

void StatusBar::setColor(const QColor& color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor StatusBar::buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void StatusBar::placeBar(QProgressBar* bar, int left, int width, int height) {
    bar->setParent(this);
    // A 21-pixel-high status bar and a 15-pixel activity bar give a top of 3. A status bar lower
    // than the activity bar gives a top of 0.
    bar->setGeometry(left, std::max(0, (this->height() - height) / 2), width, height);
    bar->show();
    bar->raise();
}
