#pragma once

#include <QString>
#include <QStringList>

// Where "Help" looks for the manual. The start folder comes first, as it
// always did; then the copy installed beside the program; then, for a program
// run from its build folder, the one in the source tree.
namespace ManualLocation {

// The manual's file name, the same in every place.
QString fileName();

// installedFolder is relative to programFolder. The source tree's manual
// joins the list only when programFolder is buildFolder.
QStringList candidates(const QString& startFolder, const QString& programFolder,
                       const QString& installedFolder, const QString& buildFolder,
                       const QString& sourceManual);

// The same with the places this build was configured for.
QStringList candidates(const QString& startFolder, const QString& programFolder);

// The first candidate that is a file, or empty.
QString find(const QStringList& candidates);

// What "Help" says when find() came back empty.
QString notFoundText(const QStringList& candidates);

// What "Help" says when the system has no program to show the manual.
QString noViewerText(const QString& manual);

} // namespace ManualLocation
