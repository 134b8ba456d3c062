/*
 * Builds the ordered list of places where the manual may be, picks the first of them that exists
 * as a file, and words the two messages for when none does or nothing can open it. The
 * five-argument candidates does the work. The two-argument one fills in the installed, build and
 * source places from build-time macros.
 */
#include "app/manuallocation.h"

#include <QDir>
#include <QFileInfo>

namespace ManualLocation {

QString fileName() {
    return QStringLiteral("Zorl_documentation.pdf");
}

QStringList candidates(const QString& startFolder, const QString& programFolder,
                       const QString& installedFolder, const QString& buildFolder,
                       const QString& sourceManual) {
    // The start folder's copy is always the first entry, so the list is never empty.
    QStringList out{QDir(startFolder).filePath(fileName())};
    if (!programFolder.isEmpty()) {
        // cleanPath folds any ".." in installedFolder. For example, /opt/z/bin joined with
        // ../share/doc gives /opt/z/share/doc/ followed by the manual's name.
        out << QDir::cleanPath(QDir(programFolder).filePath(installedFolder) + u'/' + fileName());
        // Compare the folders themselves: the same folder may be spelt with
        // a trailing slash or through a symlink.
        const QString program = QFileInfo(programFolder).canonicalFilePath();
        // canonicalFilePath is empty for a folder that does not exist, so a missing program folder
        // never matches the build folder.
        if (!sourceManual.isEmpty() && !program.isEmpty() &&
            program == QFileInfo(buildFolder).canonicalFilePath())
            out << sourceManual;
    }
    return out;
}

QStringList candidates(const QString& startFolder, const QString& programFolder) {
    return candidates(startFolder, programFolder, QStringLiteral(ZORL_MANUAL_FROM_PROGRAM),
                      QStringLiteral(ZORL_BUILD_PROGRAM_DIR), QStringLiteral(ZORL_SOURCE_MANUAL));
}

QString find(const QStringList& candidates) {
    for (const QString& path : candidates) {
        // isFile is false for folders and for missing paths, so both are passed over.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString notFoundText(const QStringList& candidates) {
    QStringList shown;
    for (const QString& path : candidates)
        shown << QDir::toNativeSeparators(path);
    return QStringLiteral("The documentation was not found. Looked for:\n") + shown.join(u'\n');
}

QString noViewerText(const QString& manual) {
    return QStringLiteral("No program to show the documentation was found. It is here:\n") +
           QDir::toNativeSeparators(manual);
}

} // namespace ManualLocation
