#pragma once

// UUCP lock files ("/run/lock/LCK..ttyUSB0", the holder's process ID as ten
// ASCII characters and a newline): how serial programs on Linux tell each
// other who holds a port. They name the holder only; the flock on the device
// is what keeps a second open out.

#include <string>
#include <sys/types.h>

namespace kestro::lockfile {

constexpr char kDefaultFolder[] = "/run/lock";

// The lock file of a device in folder: the device's real path without
// "/dev/", every "/" made "_" ("/dev/pts/3" gives "LCK..pts_3").
std::string pathFor(const std::string& folder, const std::string& device);

// Writes this process's ID into the lock file unless a live process other
// than this one holds it; a stale file is replaced. True when the file is
// now ours. A folder that cannot be written is no error: false.
bool create(const std::string& lockPath);

// Removes the lock file if it still names this process.
void remove(const std::string& lockPath);

// The process the lock file names while it lives, else 0.
pid_t holder(const std::string& lockPath);

} // namespace kestro::lockfile
