#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the settings dialog shows beside the trigger level: the trigger
// variable's scaling value and description type, and what the raw level
// (the integer the controller compares, low 16 bits) means in its units.
namespace TriggerHint {

struct Texts {
    QString scaling;
    QString type;
    QString meaning;
};

// scaling: the scaling text the variable's list gives, none when no list
// gives one. A text that is no number counts as none.
Texts texts(const std::optional<QString>& scaling, const QString& levelText);

// The scaling text of a variable reference from the variable catalog (the
// entry of its name before any "["); none when the catalog does not know it.
std::optional<QString> catalogScaling(const QStringList& catalog, const QString& reference);

} // namespace TriggerHint
