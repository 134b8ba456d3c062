#pragma once

#include "common/linework.h"

#include <QString>

class QWidget;

// The kinds of working window the main window owns. Trend windows come
// with engineering mode; projects without them know only the first three.
enum class WindowKind { Display, Parameter, Graphic, Trend };

// What every working window offers the main window. A working window is a
// QWidget (a top-level window owned by the main window) that also implements
// this interface; its component name is the widget's objectName and its
// title the widget's windowTitle.
class WorkingWindow {
  public:
    virtual ~WorkingWindow() = default;

    virtual WindowKind kind() const = 0;
    virtual QWidget* widget() = 0;

    // Set by the creator before the first showing (the first showing loads
    // the window contents file from windowFolder() + name + ".txt").
    virtual void setWindowFolder(const QString& folder) = 0;
    virtual QString windowFolder() const = 0;
    virtual void setLocked(bool locked) = 0;
    virtual bool locked() const = 0;

    // Connect phase: ResolveAddresses (value windows) or ResolveChannels
    // (graphic windows).
    virtual void resolve() = 0;
    // Poll phase: the reads of ReadValues for this tick, run on the line
    // after the synchronisation; none when the window reads nothing now.
    // Graphic windows read nothing here, trend windows sample after the
    // value windows.
    virtual LineWork readWork() { return {}; }
    // Reading has stopped (the port was closed or the controller is lost):
    // what the window shows was not read by the last tick.
    virtual void markUnread() {}
    // Close: writes the window contents file and hides the window.
    virtual void closeAndStore() = 0;
};
