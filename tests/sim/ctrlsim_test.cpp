/*
 * Runs the ctrlsim program as a child process and checks it only from outside: its first stdout
 * line names a pseudo-terminal, a symlink given by --link points there and is removed on exit, the
 * raw terminal answers bytes, and exit codes are 0 for a clean stop or help, 1 for a bad link or
 * layout, and 2 for bad options. Program spawns the child with stdout and stderr on pipes and
 * reads them with five-second poll timeouts, so a silent child cannot hang a test. Any child still
 * running when Program goes out of scope is killed and reaped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// environ is passed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace {

// Runs ctrlsim with its stdout and stderr on pipes.
class Program {
  public:
    // CTRLSIM_EXE becomes argv[0], which posix_spawn also uses as the program path; argv points
    // into args, which lives until the constructor returns, after the spawn.
    explicit Program(std::vector<std::string> args) {
        args.insert(args.begin(), CTRLSIM_EXE);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int p[2], e[2];
        EXPECT_EQ(::pipe(p), 0);
        EXPECT_EQ(::pipe(e), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipes' write ends become fds 1 and 2 and the read ends are closed, so
        // only the parent reads them; the parent then closes its own write ends so end of file
        // arrives when the child exits.
        posix_spawn_file_actions_adddup2(&actions, p[1], 1);
        posix_spawn_file_actions_adddup2(&actions, e[1], 2);
        posix_spawn_file_actions_addclose(&actions, p[0]);
        posix_spawn_file_actions_addclose(&actions, e[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(p[1]);
        ::close(e[1]);
        out_ = p[0];
        err_ = e[0];
    }
    // Signals and reaps only a child that stop() or wait() has not collected, since both set pid_
    // to -1.
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // What the program wrote there, up to its end.
    std::string allOut() { return drain(out_); }
    std::string allErr() { return drain(err_); }

    // Reads one byte at a time so nothing past the newline is taken from the pipe; a child that
    // exits or stays silent for five seconds before printing a newline gives whatever was read,
    // possibly an empty line.
    std::string firstLine() {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (::poll(&p, 1, 5000) == 1 && ::read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Exit status after the signal, or -1.
    int stop(int sig = SIGTERM) {
        ::kill(pid_, sig);
        return wait();
    }
    // A death by signal gives -1. Clearing pid_ keeps the destructor from killing a reaped
    // process.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    // Stops at end of file, which comes once the child has exited, or after five seconds with no
    // data.
    static std::string drain(int fd) {
        std::string text;
        char buf[256];
        pollfd p{fd, POLLIN, 0};
        ssize_t n = 0;
        while (::poll(&p, 1, 5000) == 1 && (n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, std::size_t(n));
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Sends one byte and waits up to a second for one byte back; returns -1 on either failure,
// otherwise the reply as 0 to 255, so it cannot be confused with the error value.
int exchange(int fd, uint8_t b) {
    if (::write(fd, &b, 1) != 1)
        return -1;
    pollfd p{fd, POLLIN, 0};
    uint8_t r;
    if (::poll(&p, 1, 1000) != 1 || ::read(fd, &r, 1) != 1)
        return -1;
    return r;
}

fs::path tempDir() {
    char tmpl[] = "/tmp/ctrlsim_testXXXXXX";
    return fs::path(::mkdtemp(tmpl));
}

TEST(CtrlsimProgram, ServesTheLayoutBehindALink) {
    fs::path dir = tempDir();
    fs::path link = dir / "ttyDemo";
    fs::create_symlink("/nonexistent", link); // an old link is replaced
    Program sim({"--layout", std::string(CTRLSIM_DEMO_DIR) + "/ctrlsim.layout", "--link",
                 link.string(), "--baud", "115200"});
    std::string device = sim.firstLine();
    // rfind at position 0 tests that the line starts with the pts prefix.
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    EXPECT_EQ(fs::read_symlink(link), device);

    // Opening through the link shows it leads to the live device; cfmakeraw turns off echo and
    // line editing so bytes pass unchanged.
    int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio;
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    // Each exchange expects exactly the listed reply, and the order matters: 0x00 sent three times
    // gets three different answers.
    EXPECT_EQ(exchange(fd, 0x00), 0xAA);
    EXPECT_EQ(exchange(fd, 0x19), 0x19);
    EXPECT_EQ(exchange(fd, 0x03), 36) << "variables in the demo layout";
    EXPECT_EQ(exchange(fd, 0x12), 0x12);
    EXPECT_EQ(exchange(fd, 0x08), 0x08);
    EXPECT_EQ(exchange(fd, 0x00), 0x2A);
    EXPECT_EQ(exchange(fd, 0x00), 0x51);
    ::close(fd);

    // SIGINT counts as a clean stop: exit status 0, and the link is removed.
    EXPECT_EQ(sim.stop(SIGINT), 0);
    EXPECT_FALSE(fs::is_symlink(link)) << "removed on exit";
    fs::remove_all(dir);
}

TEST(CtrlsimProgram, RefusesBadStarts) {
    fs::path dir = tempDir();
    fs::path file = dir / "notalink";
    std::ofstream(file) << "keep me";
    {
        // A regular file at the --link path makes the program exit with 1.
        Program sim({"--link", file.string()});
        sim.firstLine();
        EXPECT_EQ(sim.wait(), 1);
        EXPECT_TRUE(fs::is_regular_file(file)) << "a real file is never replaced";
    }
    {
        fs::path layout = dir / "bad.layout";
        // An address above 16 bits makes the layout bad.
        std::ofstream(layout) << "var x 0x10000\n";
        Program sim({"--layout", layout.string()});
        EXPECT_EQ(sim.firstLine(), "") << "no device before the layout is good";
        EXPECT_EQ(sim.wait(), 1);
    }
    // Missing, negative, empty or trailing-character option values each give exit 2; args.back()
    // names the failing case.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--baud"},
                                                 {"--latency", "-1"},
                                                 {"--latency", "1x"},
                                                 {"--rx-buffer", ""},
                                                 {"--rx-buffer", "-2"}}) {
        Program sim(args);
        EXPECT_EQ(sim.wait(), 2) << args.back();
    }
    fs::remove_all(dir);
}

TEST(CtrlsimProgram, HelpIsAnAnswerAndABadOptionAComplaint) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool usageOnStdout; // else on stderr, with stdout empty
    };
    // --help ahead of --bogus still succeeds with usage on stdout, while --baud x ahead of --help
    // fails with usage on stderr.
    for (const Case& c :
         {Case{{"--help"}, 0, true}, Case{{"-h"}, 0, true},
          Case{{"--baud", "9600", "--help"}, 0, true}, Case{{"--bogus", "1"}, 2, false},
          Case{{"--help", "--bogus"}, 0, true}, Case{{"--baud", "x", "--help"}, 2, false}}) {
        std::string name;
        for (const std::string& a : c.args)
            name += a + ' ';
        Program sim(c.args);
        EXPECT_EQ(sim.wait(), c.exitCode) << name;
        // Both pipes are read to end of file after wait() has reaped the child.
        const std::string out = sim.allOut(), err = sim.allErr();
        EXPECT_EQ(out.rfind("usage: ctrlsim [--layout FILE]", 0) == 0, c.usageOnStdout)
            << name << "stdout: " << out;
        EXPECT_EQ(err.rfind("usage: ctrlsim [--layout FILE]", 0) == 0, !c.usageOnStdout)
            << name << "stderr: " << err;
        EXPECT_TRUE(c.usageOnStdout ? err.empty() : out.empty()) << name;
    }
}

TEST(CtrlsimProgram, EmulatesAnAdapterAndASmallReceiveBuffer) {
    // The test checks that the first reply bytes arrive no sooner than 30 ms after the write and
    // that, of the four-byte burst, only 0x41 and 0x43 come back.
    Program sim({"--baud", "115200", "--latency", "30", "--rx-buffer", "0"});
    const std::string device = sim.firstLine();
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device;
    termios tio;
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const uint8_t burst[] = {0x41, 0x42, 0x43, 0x44};
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(fd, burst, sizeof burst), ssize_t(sizeof burst));
    std::vector<uint8_t> got;
    pollfd p{fd, POLLIN, 0};
    // 200 ms without data ends the collection.
    while (::poll(&p, 1, 200) == 1) {
        uint8_t buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        if (got.empty()) {
            EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
        }
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, (std::vector<uint8_t>{0x41, 0x43}));
    ::close(fd);
    EXPECT_EQ(sim.stop(), 0);
}

} // namespace
