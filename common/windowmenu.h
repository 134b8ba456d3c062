#pragma once

#include "common/widgets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

class Shell;
class QWidget;

// "Delete window": asks, and once the user agrees takes the window's entry
// out of the Window menu; true when the window is to go.
bool confirmWindowDelete(Shell& shell, QWidget* window);
// "Change title": asks the shell's dialog and renames the window and its
// Window menu entries.
void changeWindowTitle(Shell& shell, QWidget* window);

// A menu entry with its component name as objectName.
QAction* addEntry(QMenu* menu, const char* name, const QString& caption);
void addSeparator(QMenu* menu, const char* name);

// The "&File" menu that every working window has, wired to the window's
// handlers of the same names.
template <class W> QMenu* addWorkingWindowFileMenu(QMenuBar* bar, W* window) {
    QMenu* datei = bar->addMenu(QStringLiteral("&File"));
    setNames(datei, QStringLiteral("Datei1"), QStringLiteral("File"));
    QObject::connect(addEntry(datei, "ObjektClear", QStringLiteral("Delete window")),
                     &QAction::triggered, window, &W::ObjektClearClick);
    addSeparator(datei, "N1");
    QObject::connect(addEntry(datei, "open", QStringLiteral("&Open...")), &QAction::triggered,
                     window, &W::openclick);
    QObject::connect(addEntry(datei, "saveas", QStringLiteral("&Save as...")), &QAction::triggered,
                     window, &W::saveasclick);
    addSeparator(datei, "N4");
    QObject::connect(addEntry(datei, "mainfocus", QStringLiteral("&Set focus mainform")),
                     &QAction::triggered, window, &W::mainfocusClick);
    addSeparator(datei, "N2");
    QObject::connect(addEntry(datei, "Beenden", QStringLiteral("&Close")), &QAction::triggered,
                     window, &W::BeendenClick);
    addSeparator(datei, "N3");
    QObject::connect(addEntry(datei, "Beendenmn", QStringLiteral("&Close all")),
                     &QAction::triggered, window, &W::BeendenmnClick);
    return datei;
}
