// The settings files of graphic windows (window contents file and ".gfk"):
// any bytes read, written and read again give the same settings and text.
#include "common/textfile.h"
#include "graphs/graphfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Settings files are small; a bound keeps memory and time per input small.
constexpr size_t kMaxInput = 64 * 1024;

QStringList linesOf(const QByteArray& bytes) {
    return TextFile::splitLines(TextFile::fromWindows1252(bytes));
}

QByteArray bytesOf(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines)
        out += TextFile::toWindows1252(line) + "\r\n";
    return out;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    GraphSettings first;
    GraphViewOptions firstOptions;
    GraphFile::applySettingsLines(linesOf(input), first, firstOptions);
    const QStringList written = GraphFile::settingsLines(first, firstOptions);
    check(written.size() == 83);

    GraphSettings second;
    GraphViewOptions secondOptions;
    GraphFile::applySettingsLines(linesOf(bytesOf(written)), second, secondOptions);

    const TZuord& a = first.zuord;
    const TZuord& b = second.zuord;
    check(a.koordenable == b.koordenable && a.hexenable == b.hexenable);
    check(a.varname == b.varname && a.varitemindex == b.varitemindex);
    check(a.vartypitemindex == b.vartypitemindex && first.vartyp == second.vartyp);
    check(firstOptions.legendRight == secondOptions.legendRight);
    check(firstOptions.legendFullLength == secondOptions.legendFullLength);
    check(firstOptions.lineWidth() == secondOptions.lineWidth());
    // Normalisation factors keep 15 significant digits.
    for (int q = 0; q < 16; ++q)
        check(std::fabs(a.gnormierung[q] - b.gnormierung[q]) <=
              std::fabs(a.gnormierung[q]) * 1e-14);
    check(GraphFile::settingsLines(second, secondOptions) == written);
    return 0;
}
