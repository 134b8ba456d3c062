// ctrlsim: the controller simulator as a program, for the demo and the
// end-to-end tests. Prints the device path as its first line and serves
// until SIGINT or SIGTERM.

#include "layout.h"
#include "ptysim.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kUsage[] = "usage: ctrlsim [--layout FILE] [--link PATH] [--baud N] [--latency MS]"
                          " [--rx-buffer N]\n";

// Asked for, the usage is the answer; after a bad option it is the complaint.
int help() {
    std::fputs(kUsage, stdout);
    return 0;
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Replaces an old symlink, never a real file.
bool makeLink(const std::string& link, const std::string& target) {
    struct stat st;
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "ctrlsim: %s exists and is not a symlink\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "ctrlsim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only while it still points at our device.
void removeLink(const std::string& link, const std::string& target) {
    char buf[4096];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    buf[n] = '\0';
    if (target == buf)
        ::unlink(link.c_str());
}

// A whole decimal number from 0 to max, or -1.
long number(const char* text, long max) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < 0 || v > max)
        return -1;
    return v;
}

} // namespace

int main(int argc, char** argv) {
    std::string layoutFile, link;
    int baud = 0;
    int latencyMs = 0;
    int rxBuffer = -1; // unlimited
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return help();
        if (i + 1 >= argc)
            return usage();
        if (arg == "--layout") {
            layoutFile = argv[++i];
        } else if (arg == "--link") {
            link = argv[++i];
        } else if (arg == "--baud") {
            const long v = number(argv[++i], 4000000);
            if (v < 0)
                return usage();
            baud = int(v);
        } else if (arg == "--latency") {
            const long v = number(argv[++i], 1000);
            if (v < 0)
                return usage();
            latencyMs = int(v);
        } else if (arg == "--rx-buffer") {
            const long v = number(argv[++i], 65536);
            if (v < 0)
                return usage();
            rxBuffer = int(v);
        } else {
            return usage();
        }
    }

    // Block the stop signals before the serving thread starts, so only
    // sigwait below ever sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Whoever reads our first line may close the pipe afterwards.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        ctrlsim::Layout layout;
        if (!layoutFile.empty())
            layout = ctrlsim::Layout::load(layoutFile);
        ctrlsim::PtySimulator sim;
        sim.setLogging(false);
        sim.setLineBaud(baud);
        sim.setLatency(std::chrono::milliseconds(latencyMs));
        sim.setRxBuffer(rxBuffer);
        if (!layoutFile.empty())
            sim.withController([&](ctrlsim::Controller& c) { layout.apply(c); });
        // The link exists before the path is printed, so a reader of the
        // first line can use either.
        if (!link.empty() && !makeLink(link, sim.path()))
            return 1;
        std::printf("%s\n", sim.path().c_str());
        std::fflush(stdout);
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (!link.empty())
            removeLink(link, sim.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ctrlsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
