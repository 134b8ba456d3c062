// The settings files of graphic windows (window contents file and ".gfk"):
// any bytes read, written and read again give the same settings and text.
#include "fuzzinput.h"
#include "graphs/graphfile.h"

#include <cmath>

namespace {

// Settings files are small; a bound keeps memory and time per input small.
constexpr size_t kMaxInput = 64 * 1024;

QByteArray bytesOf(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines)
        out += TextFile::toWindows1252(line) + "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    GraphSettings first;
    GraphViewOptions firstOptions;
    GraphFile::applySettingsLines(fuzz::linesOf(data, size), first, firstOptions);
    const QStringList written = GraphFile::settingsLines(first, firstOptions);
    FUZZ_CHECK(written.size() == 83);

    GraphSettings second;
    GraphViewOptions secondOptions;
    const QByteArray writtenBytes = bytesOf(written);
    GraphFile::applySettingsLines(
        fuzz::linesOf(reinterpret_cast<const uint8_t*>(writtenBytes.constData()),
                      static_cast<size_t>(writtenBytes.size())),
        second, secondOptions);

    const TZuord& a = first.zuord;
    const TZuord& b = second.zuord;
    FUZZ_CHECK(a.koordenable == b.koordenable && a.hexenable == b.hexenable);
    FUZZ_CHECK(a.varname == b.varname && a.varitemindex == b.varitemindex);
    FUZZ_CHECK(a.vartypitemindex == b.vartypitemindex && first.vartyp == second.vartyp);
    FUZZ_CHECK(firstOptions.legendRight == secondOptions.legendRight);
    FUZZ_CHECK(firstOptions.legendFullLength == secondOptions.legendFullLength);
    FUZZ_CHECK(firstOptions.lineWidth() == secondOptions.lineWidth());
    // Normalisation factors keep 15 significant digits.
    for (int q = 0; q < 16; ++q)
        FUZZ_CHECK(std::fabs(a.gnormierung[q] - b.gnormierung[q]) <=
              std::fabs(a.gnormierung[q]) * 1e-14);
    FUZZ_CHECK(GraphFile::settingsLines(second, secondOptions) == written);
    return 0;
}
