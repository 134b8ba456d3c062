/*
 * Keeps UUCP lock files that name which process holds a serial port. create() makes the file
 * exclusively with this process's ID; when one exists, it is replaced only if the process it names
 * is gone or it names none. Each path this process writes is recorded in Owned and dropped by
 * remove(), so files still recorded at normal exit are unlinked by Owned's destructor. Every
 * removal first rereads the file and unlinks it only if it still names this process.
 */
#include "comm/lockfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <unistd.h>

namespace kestro::lockfile {

namespace {

// The ID in a lock file: ASCII digits, blanks around them allowed. 0 if none.
pid_t readPid(const std::string& lockPath) {
    // With O_NOFOLLOW a symlink at the lock path fails to open, so it yields 0 as if no file were
    // there.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char text[32] = {};
    // One byte short of the buffer, so the zero-filled array always ends the text.
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    long pid = 0;
    bool digits = false;
    // "      4711\n" skips six blanks, reads 4711, skips the newline and ends on '\0', giving
    // 4711; "12x" or "" gives 0. The INT_MAX check after each digit keeps the long from
    // overflowing.
    for (; *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX)
            return 0;
    }
    while (*p == ' ' || *p == '\n')
        ++p;
    return digits && *p == '\0' ? static_cast<pid_t>(pid) : 0;
}

void unlinkIfOurs(const std::string& lockPath) {
    // Only a file still naming this process is unlinked, so a lock another process took over
    // stays.
    if (readPid(lockPath) == ::getpid())
        ::unlink(lockPath.c_str());
}

// The lock files this process wrote and has not removed yet. Port objects
// live as long as the process, so a port still open when it ends would leave
// its file behind; the process's end removes them.
class Owned {
  public:
    static Owned& instance() {
        static Owned owned;
        return owned;
    }
    void add(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(path);
    }
    void erase(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        paths_.erase(path);
    }
    ~Owned() {
        for (const std::string& path : paths_)
            unlinkIfOurs(path);
    }

  private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

bool alive(pid_t pid) {
    // Signal 0 only checks that the process exists; EPERM means it exists under another user. The
    // pid > 0 test keeps kill(0, ...) from addressing the process group.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool writeNew(const std::string& lockPath) {
    // O_EXCL fails with EEXIST if the file exists, so two processes cannot both create it.
    const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char text[16];
    // The ID is padded to ten characters plus a newline, 11 bytes: 4711 becomes six blanks,
    // "4711", "\n".
    const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, text, static_cast<size_t>(n)) == n;
    ::close(fd);
    // A short write must not leave a half-written file that names no one.
    if (!written)
        ::unlink(lockPath.c_str());
    return written;
}

} // namespace

std::string pathFor(const std::string& folder, const std::string& device) {
    std::string real = device;
    // Resolving links gives every name of one device the same lock file; if resolving fails, the
    // name is used as given.
    if (char* resolved = ::realpath(device.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    const std::string dev = "/dev/";
    // "/dev/ttyUSB0" gives "ttyUSB0"; "/tmp/x" loses its leading "/" and gives "tmp_x".
    std::string name = real.compare(0, dev.size(), dev) == 0 ? real.substr(dev.size()) : real;
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    for (char& c : name)
        if (c == '/')
            c = '_';
    return folder + "/LCK.." + name;
}

bool create(const std::string& lockPath) {
    Owned& owned = Owned::instance();
    if (writeNew(lockPath)) {
        owned.add(lockPath);
        return true;
    }
    if (errno != EEXIST)
        return false;
    const pid_t pid = readPid(lockPath);
    // A file naming this very process is taken over, so reopening a port whose file remains
    // succeeds.
    if (pid != ::getpid() && alive(pid))
        return false;
    // Stale: its process has gone, or it names none.
    ::unlink(lockPath.c_str());
    // O_EXCL makes this fail if another process created the file after the unlink.
    if (!writeNew(lockPath))
        return false;
    owned.add(lockPath);
    return true;
}

void remove(const std::string& lockPath) {
    Owned::instance().erase(lockPath);
    unlinkIfOurs(lockPath);
}

pid_t holder(const std::string& lockPath) {
    const pid_t pid = readPid(lockPath);
    return alive(pid) ? pid : 0;
}

} // namespace kestro::lockfile
