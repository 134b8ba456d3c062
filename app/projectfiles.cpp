/*
 * Reads and writes the project's key file and window list in its folder, and keeps the last
 * project's path in the per-user settings. Loading recreates the working windows through the
 * registry and then sets its counters. Saving writes the keys first, then one section per window
 * while closing that window, then the counters. The folder is joined directly with the file names,
 * so it has to end with a slash.
 */
#include "projectfiles.h"

#include "common/errorreport.h"
#include "common/textfile.h"
#include "complist.h"
#include "windowregistry.h"

#include <QSettings>
#include <QWidget>

namespace {

const QString filenameKey = QStringLiteral("filename");

} // namespace

ProjectFiles::ProjectFiles(WindowRegistry& registry) : registry_(registry) {}

QString ProjectFiles::recentFileName() {
    // Both functions open the same settings pair, so this reads back what setRecentFileName wrote.
    QSettings s(QStringLiteral("Tovi"), QStringLiteral("zorl_mon"));
    return s.value(filenameKey).toString();
}

void ProjectFiles::setRecentFileName(const QString& fileName) {
    QSettings s(QStringLiteral("Tovi"), QStringLiteral("zorl_mon"));
    s.setValue(filenameKey, fileName);
    // sync writes to storage at once instead of waiting for the object to go.
    s.sync();
}

void ProjectFiles::loadKeys(const QString& fileName) {
    keys_.clear();
    keys_.setLines(TextFile::readLines(fileName));
}

void ProjectFiles::loadComplist() {
    // The counters are reset first, so a failed load leaves none of the previous project's counts
    // behind.
    registry_.setCounters({});
    const QString path = folder_ + QLatin1String(windowListName);
    const QStringList lines = TextFile::readLines(path);
    // The counters are taken from the last section, so a file without lines is refused before it
    // is split.
    if (lines.isEmpty())
        throw ZorlError(QStringLiteral("The window list %1 is empty.").arg(path));
    const QList<QStringList> sections = Complist::split(lines);
    for (const QStringList& section : sections) {
        // A section that parseSection rejects is skipped, and the others still load.
        if (const auto stored = Complist::parseSection(section))
            registry_.recreate(*stored, folder_);
    }
    registry_.setCounters(Complist::counters(sections.last()));
}

void ProjectFiles::saveComplist() {
    QStringList lines;
    for (WorkingWindow* window : registry_.windows()) {
        QWidget* w = window->widget();
        Complist::Window stored;
        stored.name = w->objectName();
        stored.title = w->windowTitle();
        stored.left = w->x();
        stored.top = w->y();
        stored.height = w->height();
        stored.width = w->width();
        stored.visible = w->isVisible();
        // Position, size and visibility are taken before closeAndStore runs on the window.
        lines += Complist::sectionLines(stored);
        window->closeAndStore();
    }
    // The counters follow all window sections, and loadComplist reads them back from the last
    // section.
    lines += Complist::counterLines(registry_.counters());
    TextFile::writeLines(folder_ + QLatin1String(windowListName), lines);
}

bool ProjectFiles::saveIfModified() {
    if (!modified_ || !active_)
        return false;
    TextFile::writeLines(folder_ + QLatin1String(projectFileName), keys_.lines());
    saveComplist();
    // Only now: when the window list fails, the keys must still be there for
    // the next save, or that one would write an empty project file.
    keys_.clear();
    return true;
}

void ProjectFiles::createProjectFile(const QString& fileName) {
    // A single empty line, so the file exists but holds no keys.
    TextFile::writeLines(fileName, {QString()});
}
