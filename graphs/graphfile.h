#pragma once

#include "graphsettings.h"
#include "graphviewoptions.h"
#include "samplebuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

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
// A known sample period goes on a line after the samples, "Sample period =
// 1000 us", which readers of the 211 lines never look at.
QStringList dataLines(const QString& path, uint16_t plugCode, const GraphSettings& settings,
                      const SampleBuffer& samples,
                      std::optional<int32_t> samplePeriodUs = std::nullopt);

// What a graph data file holds: the plug code, the settings it records (time
// base, trigger level and flags, the four channel addresses, names and
// factors of slots 1..4, the chart letters as description indexes, -1 for
// "-") and the samples of channel rows 0..2.
struct GraphData {
    uint16_t plugCode = 0;
    GraphSettings settings;
    SampleBuffer samples;
    // The recorder's period at time base 1, when the file has it.
    std::optional<int32_t> samplePeriodUs;
};

// Files larger than this are refused before they are read.
constexpr qint64 kMaxDataFileBytes = 1024 * 1024;

// Reads the lines of a graph data file. Throws ZorlError naming the file
// (name) and the first line that does not fit the format.
GraphData parseDataLines(const QStringList& lines, const QString& name);
// Reads a graph data file; the same failures, and a file that cannot be
// read, is not a regular file or is larger than kMaxDataFileBytes.
GraphData loadData(const QString& path);
// The same for a path in the file system's own bytes; name stands for the
// file in messages.
GraphData loadData(const QByteArray& localPath, const QString& name);

} // namespace GraphFile
