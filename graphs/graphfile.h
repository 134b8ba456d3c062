#pragma once

#include "graphsettings.h"
#include "graphviewoptions.h"
#include "samplebuffer.h"

#include <QString>
#include <QStringList>

// The files of a graphic window: settings files (the window contents file
// and ".gfk", 83 key=value lines) and graph data files (".gda", 211 lines,
// fields ending in a TAB).
namespace GraphFile {

QStringList settingsLines(const GraphSettings& settings, const GraphViewOptions& options);
// Applies the lines over the current state. Unreadable values keep the field
// or take its fall-back; nothing fails.
void applySettingsLines(const QStringList& lines, GraphSettings& settings,
                        GraphViewOptions& options);

// Throw ZorlError when the file cannot be written or read.
void storeSettings(const QString& path, const GraphSettings& settings,
                   const GraphViewOptions& options);
void loadSettings(const QString& path, GraphSettings& settings, GraphViewOptions& options);

// "D", "U", "F", "N" for description index 0..3, "-" for any other.
QString descriptionLetter(int32_t index);

// The graph data file's lines; path is the file's own full path (line 1).
QStringList dataLines(const QString& path, uint16_t plugCode, const GraphSettings& settings,
                      const SampleBuffer& samples);

} // namespace GraphFile
