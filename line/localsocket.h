#pragma once

// Where a monitor serves the line of a port to local clients, and how a
// client reaches it. Plain POSIX underneath, so the command-line tool needs
// no network module.

#include <QString>

namespace line {

// The folder of the sockets: $XDG_RUNTIME_DIR/zorl, or /tmp/zorl-<uid>
// without XDG_RUNTIME_DIR.
QString socketFolder();

// The socket of a port: its device path (a "comN" name mapped as the library
// maps it, symbolic links followed) with every / as _, in socketFolder().
// So "com1" and the path it stands for meet at the same socket.
QString socketPath(const QString& portName);

// Whether folder is ours and private: a real folder (no link), owned by
// this user, with no rights for group or others. Creates it (mode 0700)
// first when asked. Else false, with the reason in why.
bool privateFolder(const QString& folder, bool create, QString* why = nullptr);

// A connected stream socket (close-on-exec) to a socket in a private folder,
// or -1 when there is none or nobody answers there.
int connectSocket(const QString& path);

} // namespace line
