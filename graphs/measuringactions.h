#pragma once

#include "common/errorreport.h"
#include "graphs/chartpicture.h"
#include "graphs/graphfile.h"
#include "graphs/measurepanel.h"

#include <QMenu>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

// What the measuring windows (recording windows, and graphic windows in
// engineering mode) do alike beside their charts.
namespace MeasuringActions {

constexpr int kMaxReferences = 8;

struct ReferenceFile {
    QString path;
    GraphFile::GraphData data;
};

// Asks for a graph data file to overlay and reads it; none when the window
// has its references already or the dialog was cancelled. Throws ZorlError
// for a file that is not a graph data file.
std::optional<ReferenceFile> askReference(const QString& folder, int references);
// A reference curve's legend line: "name (file)".
QString referenceTitle(const QString& name, const QString& path);
// Empty when the reference records the same channels 1..3 (by name, letter
// case aside); else a line that says which it records instead.
QString otherVariables(const GraphFile::GraphData& reference, const QString& path,
                       const std::array<QString, 16>& names);
// Asks for a file and writes the curves as CSV.
void exportCsv(const QString& folder, const std::vector<MeasurePanel::Curve>& curves,
               const QString& timeTitle = QStringLiteral("time"));
// Asks for a file and writes the widget as PNG, PDF or SVG, with the caption.
void exportPicture(const QString& folder, QWidget* widget, const PictureCaption& caption);

// The entries of the chart menu (and of a recording window's "&File" menu),
// wired to the window's handlers, each through the general error report.
template <class W> void addEntries(QMenu* menu, W* window, bool resetZoom) {
    const auto add = [&](const QString& caption, void (W::*handler)()) {
        QObject::connect(menu->addAction(caption), &QAction::triggered, window, [window, handler] {
            guarded([window, handler] { (window->*handler)(); });
        });
    };
    if (resetZoom)
        add(QStringLiteral("Reset zoom"), &W::resetZoomClick);
    add(QStringLiteral("Add reference..."), &W::addReferenceClick);
    add(QStringLiteral("Clear references"), &W::clearReferencesClick);
    add(QStringLiteral("Export CSV..."), &W::exportCsvClick);
    add(QStringLiteral("Export picture..."), &W::exportPictureClick);
}

} // namespace MeasuringActions
