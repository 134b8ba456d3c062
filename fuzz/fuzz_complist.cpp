// complist.txt: sections, headers and geometry of any text. Splitting keeps
// every line in order; a window name is refused unless it is a kind prefix
// and digits; a section written back reads back the same.

#include "app/complist.h"
#include "app/windownames.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    const QList<QStringList> sections = Complist::split(lines);
    // Splitting always yields at least one section, even for empty input; the counters below read
    // the last one.
    FUZZ_CHECK(!sections.isEmpty());
    QStringList joined;
    for (const QStringList& section : sections)
        joined += section;
    FUZZ_CHECK(joined == lines);

    for (const QStringList& section : sections) {
        const auto window = Complist::parseSection(section);
        // Sections that do not describe a window are skipped; only parsed windows go through the
        // write and read round.
        if (!window)
            continue;
        FUZZ_CHECK(!window->name.contains(u';'));
        if (const auto kind = Complist::kindOfName(window->name)) {
            const QString prefix = WindowNames::namePrefix(*kind);
            // The name must be longer than its prefix, so a bare prefix is never taken as a window
            // name.
            FUZZ_CHECK(window->name.startsWith(prefix) && window->name.size() > prefix.size());
            FUZZ_CHECK(!window->name.contains(u'/') && !window->name.contains(u'.'));
        }
        // The window is written as section lines, passed through the file encoding and parsed
        // again.
        const auto back =
            Complist::parseSection(fuzz::throughFile(Complist::sectionLines(*window)));
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(back->name == window->name && back->title == window->title);
        // Geometry absent from the source comes back as 0, because the written section carries a
        // value for every field.
        FUZZ_CHECK(back->left == window->left.value_or(0) && back->top == window->top.value_or(0));
        FUZZ_CHECK(back->height == window->height.value_or(0));
        FUZZ_CHECK(back->width == window->width.value_or(0));
        FUZZ_CHECK(back->visible == window->visible);
    }
    // Counters are read from the last section; written out and read back, each of the three must
    // match.
    const Complist::Counters c = Complist::counters(sections.last());
    const Complist::Counters back = Complist::counters(Complist::counterLines(c));
    FUZZ_CHECK(back.display == c.display && back.parameter == c.parameter &&
               back.graphic == c.graphic);
    return 0;
}
