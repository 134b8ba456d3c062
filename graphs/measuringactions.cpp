#include "measuringactions.h"

#include "common/dialogs.h"
#include "graphs/chartpicture.h"
#include "graphs/graphexport.h"

namespace MeasuringActions {

std::optional<GraphFile::GraphData> askReference(const QString& folder, int references) {
    if (references >= kMaxReferences) {
        dialogs().message(QStringLiteral("At most %1 references.").arg(kMaxReferences));
        return std::nullopt;
    }
    const QString path = dialogs().openFile(QStringLiteral("Add reference"), folder, {},
                                            QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"));
    if (path.isEmpty())
        return std::nullopt;
    return GraphFile::loadData(path);
}

void exportCsv(const QString& folder, const std::vector<MeasurePanel::Curve>& curves) {
    const QString path = dialogs().saveFile(QStringLiteral("Export CSV"), folder, {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    std::vector<GraphExport::Curve> columns;
    for (const MeasurePanel::Curve& c : curves)
        columns.push_back({c.name, c.chart, c.y});
    GraphExport::writeCsv(path, curves.empty() ? QVector<double>() : curves.front().x, columns);
}

void exportPicture(const QString& folder, QWidget* widget) {
    const QString path =
        dialogs().saveFile(QStringLiteral("Export picture"), folder, {},
                           QStringLiteral("Pictures (*.png *.pdf *.svg)"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    savePicture(widget, path);
}

} // namespace MeasuringActions
