#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a trend window keeps in its contents file (trendN.txt): key=value
// lines `span_s`, and per variable i = 1..n `var<i>` (name or address as
// typed), `rep<i>` (letter), `norm<i>` (scaling value) and `color<i>`
// (#rrggbb).
struct TrendContents {
    static constexpr int kMaxVariables = 16;
    static constexpr double kMinSpan = 10;
    static constexpr double kMaxSpan = 24 * 3600;
    static constexpr double kDefaultSpan = 60;

    struct Variable {
        QString reference;
        QString letter = QStringLiteral("D");
        QString scaling;
        QString color; // #rrggbb
        bool operator==(const Variable&) const = default;
    };

    double spanSeconds = kDefaultSpan;
    std::vector<Variable> variables;

    QStringList lines() const;
    // Takes what it can: variables run from 1 until the first missing
    // `var<i>`; a bad letter becomes "D", a bad colour the default of its
    // row, a span outside 10 s .. 24 h the nearest bound (a span that is not
    // a number the default). Never fails.
    static TrendContents fromLines(const QStringList& lines);

    // The colour of row i (0..15) when none is given.
    static QString defaultColor(int row);
    // The letters a trend variable can have.
    static bool isLetter(const QString& letter);

    bool operator==(const TrendContents&) const = default;
};
