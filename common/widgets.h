#pragma once

#include <QFont>
#include <QString>

class QWidget;

// Gives a widget its component name and the caption screen readers announce
// (the objectName when caption is empty). Returns the widget for chaining.
template <class W> W* named(W* widget, const QString& objectName, const QString& caption = {});
void setNames(QWidget* widget, const QString& objectName, const QString& caption = {});

// Keeps a top-level window above the other windows of the program.
void setStayOnTop(QWidget* window, bool onTop = true);

// The program's font: the platform's sans-serif in its narrower cut, at the
// pixel size for which the windows' fixed column and panel widths were
// drawn up (an 8-point font on a 96 dpi screen). main() makes it the
// application's font; windows built without main() get it from here too.
QFont programFont();
// The same, bold: the working windows and their grids.
QFont boldFont();

template <class W> W* named(W* widget, const QString& objectName, const QString& caption) {
    setNames(widget, objectName, caption);
    return widget;
}
