#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

// A status bar of sunken panels side by side, each of a fixed width, in the
// program's plain font, in which short status texts fit narrow panels. A
// panel of width -1 takes what is left of the bar.
class PanelStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    // Panels are named namePrefix + their number from 0.
    PanelStatusBar(int panels, const QString& namePrefix, QWidget* parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    int panelWidth(int panel) const;
    void setPanelWidth(int panel, int width);

    // Texts too wide for their panels are drawn smaller, down to 8 pixels,
    // instead of being cut.
    void setShrinkToFit(bool on);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void layoutPanels();
    void fitText(QLabel* label) const;

    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
    bool shrinkToFit_ = false;
};
