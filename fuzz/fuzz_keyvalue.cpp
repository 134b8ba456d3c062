// Key=value lines (zorl_mon.prj, the catalog, settings): any lines are kept as
// they are; lookups find the first line of a key in any letter case; setting
// a key replaces that line in place or appends one.

#include "common/keyvaluelist.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzz::linesOf(data, size);
    KeyValueList list(lines);
    FUZZ_CHECK(list.lines() == lines);
    FUZZ_CHECK(fuzz::throughFile(list.lines()) == lines);

    const KeyValueIndex index(lines);
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n && i < 200; ++i) {
        const QString key = KeyValueList::keyOf(lines[i]);
        FUZZ_CHECK(!key.contains(u'='));
        const qsizetype at = list.indexOf(key);
        FUZZ_CHECK(at >= 0 && at <= i);
        FUZZ_CHECK(KeyValueList::keyOf(lines[at]).compare(key, Qt::CaseInsensitive) == 0);
        if (lines[at].contains(u'='))
            FUZZ_CHECK(list.value(key) == KeyValueList::valueOf(lines[at]));
        // The index finds the same line, also for the key in other letter cases.
        FUZZ_CHECK(index.value(key) == list.value(key));
        FUZZ_CHECK(index.value(key.toUpper()) == list.value(key.toUpper()));
        FUZZ_CHECK(index.value(key.toLower()) == list.value(key.toLower()));
    }

    if (n > 0) {
        const QString key = KeyValueList::keyOf(lines[n / 2]);
        const qsizetype at = list.indexOf(key);
        list.set(key, QStringLiteral("v=1"));
        FUZZ_CHECK(list.size() == n);
        FUZZ_CHECK(list.indexOf(key) == at);
        FUZZ_CHECK(list.value(key) == QStringLiteral("v=1"));
        for (qsizetype i = 0; i < n; ++i)
            FUZZ_CHECK(i == at || list.lines()[i] == lines[i]);
    }
    const QString fresh = QStringLiteral("fresh\u00e9key");
    if (list.indexOf(fresh) < 0) {
        const qsizetype before = list.size();
        list.set(fresh, QString());
        FUZZ_CHECK(list.size() == before + 1 && list.lines().last() == fresh + u'=');
    }
    return 0;
}
