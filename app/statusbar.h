#pragma once

#include "common/panelstatusbar.h"

#include <QColor>

class QProgressBar;

// The main window's status bar: four panels side by side (connection state,
// plug code, activity bar, project folder) and a background colour that turns
// red on a failed connection step.
class StatusBar : public PanelStatusBar {
    Q_OBJECT
  public:
    explicit StatusBar(QWidget* parent = nullptr);

    static constexpr int panelCount = 4;
    // Panels 0 to 2 keep their widths; the last one takes the rest.
    void fitLastPanel();

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    static QColor buttonFace();

    // Lays the activity bar over the panels at left, vertically centred.
    void placeBar(QProgressBar* bar, int left, int width, int height);

  private:
    QColor color_;
};
