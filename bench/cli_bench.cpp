// The zorl tool's own cost: one read through `zorl serve` (JSON, pipes, the
// tool's resolution and conversion) against the bare kestro_int_read of the
// same word, on the same simulator in the same run; the tool's start-up; and
// a whole `zorl step` against the bare library calls of its transactions
// (synchronisation, read, plug code, trigger, start, write, ready polls every
// 10 ms, read-out, write back) on a simulated loop at 115200 baud.
//
//   cli_bench [reads]
//
// Targets: serve at most 1.5 times the bare call at 115200 baud, start-up
// under 50 ms, zorl step under 50 ms more than its transactions.

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "sim/layout.h"
#include "sim/ptysim.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using bench::median;
using bench::wallUs;

double bareReads(const std::string& path, int reads) {
    const int32_t handle = kestro_init(path.c_str(), 115200);
    if (handle <= 0 || kestro_synchronisation(handle) != KESTRO_OK) {
        std::fprintf(stderr, "bare: the simulator does not answer\n");
        std::exit(1);
    }
    std::vector<double> us;
    for (int i = 0; i < reads; ++i) {
        int32_t value = 0;
        const double t0 = wallUs();
        if (kestro_int_read(handle, 0x0400, &value) != KESTRO_OK)
            std::fprintf(stderr, "bare: read failed\n");
        us.push_back(wallUs() - t0);
    }
    kestro_close(handle);
    return median(us);
}

double serveReads(const std::string& path, int reads) {
    QProcess zorl;
    zorl.start(QStringLiteral(ZORL_PATH), {"-p", QString::fromStdString(path), "serve"});
    if (!zorl.waitForStarted(5000)) {
        std::fprintf(stderr, "serve: zorl did not start\n");
        std::exit(1);
    }
    const QByteArray request = "{\"id\":1,\"op\":\"read\",\"var\":\"0x0400\"}\n";
    auto roundTrip = [&] {
        zorl.write(request);
        while (!zorl.canReadLine())
            if (!zorl.waitForReadyRead(5000)) {
                std::fprintf(stderr, "serve: no reply\n");
                std::exit(1);
            }
        const QByteArray reply = zorl.readLine();
        if (!reply.contains("\"ok\":true"))
            std::fprintf(stderr, "serve: %s", reply.constData());
    };
    roundTrip(); // opens the port and synchronises
    std::vector<double> us;
    for (int i = 0; i < reads; ++i) {
        const double t0 = wallUs();
        roundTrip();
        us.push_back(wallUs() - t0);
    }
    zorl.closeWriteChannel();
    zorl.waitForFinished(5000);
    return median(us);
}

double startUp(int runs) {
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        const double t0 = wallUs();
        QProcess zorl;
        zorl.start(QStringLiteral(ZORL_PATH), {"--version"});
        zorl.waitForFinished(5000);
        us.push_back(wallUs() - t0);
    }
    return median(us);
}

// The loop of the step: n_ist at 0x0100 follows n_soll at 0x0102.
constexpr uint16_t kOut = 0x0100, kSetpoint = 0x0102, kGain = 0x0104;
constexpr int32_t kNew = 1000;

void loadLoop(ctrlsim::PtySimulator& sim) {
    std::istringstream text("period 1ms\n"
                            "var n_ist 0x0100 0\n"
                            "var n_soll 0x0102 0\n"
                            "var kp_n 0x0104 256\n"
                            "var ki_n 0x0106 410\n"
                            "loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20ms 2ms\n");
    const ctrlsim::Layout layout = ctrlsim::Layout::parse(text, "bench");
    sim.withController([&](ctrlsim::Controller& c) { layout.apply(c); });
}

// The transactions of one `zorl step` by the library alone, from opening the
// port to closing it.
double bareStep(const std::string& path) {
    const double t0 = wallUs();
    const int32_t handle = kestro_init(path.c_str(), 115200);
    int32_t old = 0;
    uint16_t plug = 0;
    if (handle <= 0 || kestro_synchronisation(handle) != KESTRO_OK ||
        kestro_int_read(handle, kSetpoint, &old) != KESTRO_OK ||
        kestro_steckercode_read(handle, &plug) != KESTRO_OK) {
        std::fprintf(stderr, "bare step: the simulator does not answer\n");
        std::exit(1);
    }
    (void)kestro_trigger(handle, kSetpoint, 1, (old + kNew + 1) / 2, 0x0001);
    (void)kestro_graphik_start(handle, kOut, kSetpoint, kGain);
    (void)kestro_int_write(handle, kSetpoint, kNew);
    uint8_t ready = 0;
    while (kestro_graphik_bereit(handle, &ready) != KESTRO_OK || ready != 0xFD)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<uint16_t> ch(600);
    if (kestro_graphik_read(handle, ch.data(), ch.data() + 200, ch.data() + 400) != KESTRO_OK)
        std::fprintf(stderr, "bare step: read-out failed\n");
    (void)kestro_int_write(handle, kSetpoint, old);
    kestro_close(handle);
    return wallUs() - t0;
}

// The whole program: start-up, the same transactions, the figures printed.
double zorlStep(const std::string& path) {
    const double t0 = wallUs();
    QProcess zorl;
    zorl.start(QStringLiteral(ZORL_PATH),
               {"-p", QString::fromStdString(path), "step", "0x0102", QString::number(kNew),
                "--record", "0x0100,0x0102,0x0104", "--back"});
    if (!zorl.waitForFinished(10000) || zorl.exitCode() != 0) {
        std::fprintf(stderr, "zorl step: %s\n", zorl.readAllStandardError().constData());
        std::exit(1);
    }
    return wallUs() - t0;
}

} // namespace

int main(int argc, char** argv) {
    const int reads = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    unsetenv("KESTRO_STEP");
    ctrlsim::PtySimulator sim;
    for (const int baud : {115200, 0}) {
        sim.setLineBaud(baud);
        // Alternating rounds, so that neither side gets the quieter machine.
        std::vector<double> bare;
        std::vector<double> serve;
        for (int round = 0; round < 3; ++round) {
            bare.push_back(bareReads(sim.path(), reads));
            serve.push_back(serveReads(sim.path(), reads));
        }
        const double b = median(bare);
        const double z = median(serve);
        std::printf("read of one word, %s: bare %.0f us, through zorl serve %.0f us (+%.0f us), "
                    "ratio %.2f (target <= 1.5 at 115200)\n",
                    baud ? "115200 baud line" : "no line time", b, z, z - b, z / b);
    }
    std::printf("zorl --version start-up: %.1f ms median of 20 (target < 50 ms)\n",
                startUp(20) / 1000.0);

    sim.setLineBaud(115200);
    loadLoop(sim);
    std::vector<double> bare;
    std::vector<double> step;
    for (int round = 0; round < 7; ++round) {
        bare.push_back(bareStep(sim.path()));
        step.push_back(zorlStep(sim.path()));
    }
    const double b = median(bare) / 1000.0;
    const double z = median(step) / 1000.0;
    std::printf("step test, 115200 baud line: its transactions %.1f ms, zorl step %.1f ms "
                "(+%.1f ms of its own, target < 50 ms), ratio %.2f\n",
                b, z, z - b, z / b);
    return 0;
}
