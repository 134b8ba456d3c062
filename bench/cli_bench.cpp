// The zorl tool's own cost: one read through `zorl serve` (JSON, pipes, the
// tool's resolution and conversion) against the bare kestro_int_read of the
// same word, on the same simulator in the same run; and the tool's start-up.
//
//   cli_bench [reads]
//
// Target: serve at most 1.5 times the bare call at 115200 baud, start-up
// under 50 ms.

#include "bench/benchclock.h"
#include "comm/kestro.h"
#include "sim/ptysim.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <cstdlib>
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
    return 0;
}
