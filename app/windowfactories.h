#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;
class Shell;
class WindowRegistry;

// Gives the registry a factory for every kind of working window that
// exists in this build.
void installWindowFactories(WindowRegistry& registry);

// The graph settings dialog, hidden, or null in a build without graphic windows.
QWidget* createGraphSettingsDialog(Shell& shell);

// A window of its own for a graph data file; throws ZorlError when the file
// cannot be read. Null in a build without graphic windows.
QWidget* createRecordingWindow(const QString& path);

// The images of the working windows' tool buttons (the main window's image list).
QList<QIcon> windowImages();
