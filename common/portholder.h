#pragma once

#include <QString>

// Names the process that holds a serial port, for the messages of a port that
// cannot be opened.
namespace PortHolder {

// "zorl (process 1234)" from the process's name in /proc, or "process 1234"
// when that cannot be read; empty for 0 (no holder known).
QString describe(qint64 pid);

// The process's name in /proc; empty when it cannot be read.
QString name(qint64 pid);

} // namespace PortHolder
