/*
 * User actions of a measuring window, each asking dialogs() for a path and handing it on. The
 * actions pick a reference .gda file and load its data, title a reference curve, and compare a
 * reference's variables with the window's. They also export the curves as CSV or a widget as a
 * picture. An empty path from a dialog drops the action.
 */
#include "measuringactions.h"

#include "common/dialogs.h"
#include "graphs/chartpicture.h"
#include "graphs/graphexport.h"

#include <QFileInfo>

namespace MeasuringActions {

std::optional<ReferenceFile> askReference(const QString& folder, int references) {
    // The limit is checked before the dialog opens, so no file is asked for once the limit is
    // reached.
    if (references >= kMaxReferences) {
        dialogs().message(QStringLiteral("At most %1 references.").arg(kMaxReferences));
        return std::nullopt;
    }
    const QString path = dialogs().openFile(QStringLiteral("Add reference"), folder, {},
                                            QStringLiteral("*.gda|*.gda"), QStringLiteral("gda"));
    if (path.isEmpty())
        return std::nullopt;
    // The file is loaded at once, and the caller gets its path and data together.
    return ReferenceFile{path, GraphFile::loadData(path)};
}

QString referenceTitle(const QString& name, const QString& path) {
    // Name n_ist with a path ending in run1.gda gives "n_ist (run1.gda)".
    return QStringLiteral("%1 (%2)").arg(name, QFileInfo(path).fileName());
}

QString otherVariables(const GraphFile::GraphData& reference, const QString& path,
                       const std::array<QString, 16>& names) {
    QStringList theirs, ours;
    bool differ = false;
    // Only channels 0..2 are compared, trimmed and without case, so " N_ist" matches "n_ist".
    for (int c = 0; c < 3; ++c) {
        theirs << reference.settings.zuord.varname[c];
        ours << names[c];
        differ |= theirs.last().trimmed().compare(ours.last().trimmed(), Qt::CaseInsensitive) != 0;
    }
    // An empty text means the variables match.
    if (!differ)
        return {};
    return QStringLiteral("%1 records other variables: %2 (here: %3)")
        .arg(QFileInfo(path).fileName(), theirs.join(QStringLiteral(", ")),
             ours.join(QStringLiteral(", ")));
}

void exportCsv(const QString& folder, const std::vector<MeasurePanel::Curve>& curves,
               const QString& timeTitle) {
    const QString path = dialogs().saveFile(QStringLiteral("Export CSV"), folder, {},
                                            QStringLiteral("*.csv|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    std::vector<GraphExport::Curve> columns;
    for (const MeasurePanel::Curve& c : curves)
        columns.push_back({c.name, c.chart, c.y});
    // The first curve's times make the time column; without curves it is empty.
    GraphExport::writeCsv(path, curves.empty() ? QVector<double>() : curves.front().x, columns,
                          timeTitle);
}

void exportPicture(const QString& folder, QWidget* widget, const PictureCaption& caption) {
    const QString path =
        dialogs().saveFile(QStringLiteral("Export picture"), folder, {},
                           QStringLiteral("Pictures (*.png *.pdf *.svg)"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    savePicture(widget, path, caption);
}

} // namespace MeasuringActions
