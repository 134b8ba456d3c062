#include "common/keyvaluelist.h"

qsizetype KeyValueList::indexOf(const QString& key) const {
    // Compared in place: a lookup copies no line, which matters for lists
    // that are searched once per row or per key.
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QStringView line(lines_[i]);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> KeyValueList::value(const QString& key) const {
    const qsizetype i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    return valueOf(lines_[i]);
}

QString KeyValueList::valueOr(const QString& key, const QString& fallback) const {
    return value(key).value_or(fallback);
}

void KeyValueList::set(const QString& key, const QString& value) {
    const QString line = key + QLatin1Char('=') + value;
    const qsizetype i = indexOf(key);
    if (i < 0)
        lines_.append(line);
    else
        lines_[i] = line;
}

QString KeyValueList::keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString KeyValueList::valueOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

KeyValueIndex::KeyValueIndex(const QStringList& lines) : lines_(lines) {
    // Case folding is what the list's case-insensitive compare applies to
    // each character, so a folded key finds the same first line.
    first_.reserve(lines_.size());
    // From the last line up, so that a key's first line is the one kept.
    for (qsizetype i = lines_.size() - 1; i >= 0; --i)
        first_.insert(KeyValueList::keyOf(lines_[i]).toCaseFolded(), i);
}

std::optional<QString> KeyValueIndex::value(const QString& key) const {
    const auto it = first_.constFind(key.toCaseFolded());
    if (it == first_.constEnd())
        return std::nullopt;
    return KeyValueList::valueOf(lines_[*it]);
}

QString KeyValueIndex::valueOr(const QString& key, const QString& fallback) const {
    return value(key).value_or(fallback);
}
