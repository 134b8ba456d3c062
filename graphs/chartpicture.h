#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What an exported picture says beside the charts: a title line, a line
// below it (file and time), and the figures as a table of texts, its first
// row the column heads. Empty parts are left out.
struct PictureCaption {
    QString title;
    QString subtitle;
    QList<QStringList> table;
};

// Writes what a widget shows as a picture, PNG, PDF or SVG by the file
// name's extension, at the widget's size, with the caption above it and the
// table below it. The file is written whole or not at all; throws ZorlError
// naming it.
void savePicture(QWidget* widget, const QString& path, const PictureCaption& caption = {});
