#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// An ordered list of key=value lines. Keys compare without regard to letter
// case and the first matching line wins; setting a key replaces its line in
// place or appends a new one. Lines that are not key=value are kept as they are.
class KeyValueList {
  public:
    KeyValueList() = default;
    explicit KeyValueList(QStringList lines) : lines_(std::move(lines)) {}

    const QStringList& lines() const { return lines_; }
    void setLines(QStringList lines) { lines_ = std::move(lines); }
    void clear() { lines_.clear(); }
    bool isEmpty() const { return lines_.isEmpty(); }
    qsizetype size() const { return lines_.size(); }

    // Index of the first line whose key (text before its first "=") equals key, or -1.
    qsizetype indexOf(const QString& key) const;
    // Text after the first "=" of that line; nullopt when no line has the key.
    std::optional<QString> value(const QString& key) const;
    QString valueOr(const QString& key, const QString& fallback = {}) const;
    // Replaces the line of key by key=value, or appends it.
    void set(const QString& key, const QString& value);

    // Splits a line at its first "=": the key (the whole line when there is
    // no "=") and the value (empty then).
    static QString keyOf(const QString& line);
    static QString valueOf(const QString& line);

  private:
    QStringList lines_;
};

// The lookups of a KeyValueList over lines that do not change, each key's
// first line found once: for readers that ask for many keys of one file.
class KeyValueIndex {
  public:
    explicit KeyValueIndex(const QStringList& lines);

    std::optional<QString> value(const QString& key) const;
    QString valueOr(const QString& key, const QString& fallback = {}) const;

  private:
    QStringList lines_;
    QHash<QString, qsizetype> first_; // case-folded key -> its first line
};
