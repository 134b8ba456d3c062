#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Engineering units of a project: its optional units.txt, key=value lines
//   @sample_period_us=1000
//   n_ist=N;3000;rpm
// naming a variable's description type, scaling value and unit, and the
// controller's recorder period at time base 1. A project without the file
// has no units, and everything reads raw as before.
namespace Units {

inline constexpr const char* kFileName = "units.txt";
inline constexpr const char* kSamplePeriodKey = "@sample_period_us";

struct Entry {
    QString name;   // in the notation of the variable lists
    QString letter; // a description type
    // Required and not zero for "N"; the others may leave it out.
    std::optional<double> scaling;
    QString unit;

    bool operator==(const Entry&) const = default;
};

// A line that could not be read: skipped, with the reason.
struct Damage {
    int line = 0;   // 1-based
    QString name;   // the line's key; empty when it has none
    QString reason; // "unknown description type 'X'"
    QString text() const;
};

struct Range {
    double low = 0;
    double high = 0;
};

class Table {
  public:
    // Damaged lines are skipped and listed in damage(); blank lines and lines
    // starting with "#" are no entries.
    static Table parseLines(const QStringList& lines);
    // The project folder's units.txt (folder ends in "/"); an empty table
    // without the file. Throws ZorlError when the file cannot be read.
    static Table load(const QString& projectFolder);
    static bool existsIn(const QString& projectFolder);

    // The sample period first, then the entries in order.
    QStringList lines() const;
    // Throws ZorlError when the file cannot be written.
    void save(const QString& projectFolder) const;

    bool isEmpty() const { return entries_.isEmpty() && !samplePeriodUs_; }
    const QList<Entry>& entries() const { return entries_; }
    // Replaces the entries; the damaged lines of a file read go with them.
    void setEntries(QList<Entry> entries);
    // A whole number of microseconds from 1 up, in integer text.
    std::optional<int32_t> samplePeriodUs() const { return samplePeriodUs_; }
    void setSamplePeriodUs(std::optional<int32_t> us) { samplePeriodUs_ = us; }
    const QList<Damage>& damage() const { return damage_; }

    // The entry of a variable reference: the same name in any letter case,
    // the first line winning, as the catalog compares names.
    std::optional<Entry> find(const QString& reference) const;
    // A curve's or column's title: "n_ist [rpm]", or the name alone
    // without a unit.
    QString label(const QString& reference) const;
    // The damaged line of that name (or of kSamplePeriodKey), if its first
    // line is damaged.
    std::optional<Damage> damageOf(const QString& reference) const;

  private:
    QList<Entry> entries_;
    QList<Damage> damage_;
    std::optional<int32_t> samplePeriodUs_;
    // Each case-folded key's first line: its entry index, or -1 - its
    // damage index for a damaged line.
    QHash<QString, int> first_;
    void addKey(const QString& key, int slot);
};

// One entry's value from its text ("N;3000;rpm"); the reason on failure.
struct Parsed {
    std::optional<Entry> entry;
    QString reason;
};
Parsed parseValue(const QString& name, const QString& value);
// The value text of an entry, decimals with the comma as the project's files have them.
QString valueText(const Entry& entry);
// Why a name cannot be a key; empty when it can.
QString nameProblem(const QString& name);

// The value of a raw word in the entry's units; none for "G", "$" and "#",
// which are no scaled words.
std::optional<double> toUnits(const Entry& entry, int32_t raw);
// The word that sending value (in units) writes, as the parameter window
// sends a typed number; none when value is outside range().
std::optional<int32_t> toRaw(const Entry& entry, double value);
// What can be sent, in units: the words' limits converted (floats for "G").
Range range(const Entry& entry);

// The graphic windows' description index (0 "D", 1 "U", 2 "F", 3 "N") and
// scaling value for the entry; none for types they cannot plot.
std::optional<int32_t> graphIndex(const Entry& entry);
double graphScaling(const Entry& entry);
// Whether a curve converted by that index and scaling value is in the
// entry's units: a graph data file keeps 5 digits of the scaling value, and
// only "N" uses it.
bool graphInUnits(const Entry& entry, int32_t index, double scaling);

// A time axis in seconds, or in milliseconds when the span is shorter than
// a second: factor turns a time in sample periods at time base 1 (as the
// charts plot them) into the unit.
struct TimeScale {
    double factor = 1;
    QString unit; // "s" or "ms"
};
TimeScale timeScale(int32_t samplePeriodUs, double spanInPeriods);

// A number with 5 significant digits and '.': the limits of range() in messages.
QString shortNumber(double value);

} // namespace Units
