#include "common/widgets.h"

#include <QFontDatabase>
#include <QWidget>

void setNames(QWidget* widget, const QString& objectName, const QString& caption) {
    widget->setObjectName(objectName);
    widget->setAccessibleName(caption.isEmpty() ? objectName : caption);
}

void setStayOnTop(QWidget* window, bool onTop) {
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing window flags hides a shown window.
    if (visible)
        window->show();
}

namespace {

// The largest size at which every column title fits its column in DejaVu
// Sans Condensed, the narrow cut of Debian's default sans-serif. The one
// title that fits no legible size, "description type" in 40 pixels, shows
// whole in its tooltip.
constexpr int kProgramPixels = 10;

} // namespace

QFont programFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kProgramPixels);
    // A face of its own where the family has one, such as DejaVu Sans
    // Condensed; narrower than that and the letters would be squeezed.
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QFont boldFont() {
    QFont font = programFont();
    font.setBold(true);
    return font;
}
