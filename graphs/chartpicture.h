#pragma once

#include <QString>

class QWidget;

// Writes what a widget shows as a picture, PNG, PDF or SVG by the file
// name's extension, at the widget's size. The file is written whole or not
// at all; throws ZorlError naming it.
void savePicture(QWidget* widget, const QString& path);
