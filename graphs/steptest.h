#pragma once

#include <QString>
#include <cstdint>
#include <variant>

// The step test: a new value written while the recorder waits for it, with
// a level trigger midway between the old and the new word, on the edge of
// the step's direction.
namespace StepTest {

struct Trigger {
    int32_t level = 0;
    bool falling = false;
};

// from != to. The level is rounded away from the old value, so that the
// first sample at the new value crosses it even for a step of one.
Trigger triggerFor(int16_t from, int16_t to);

struct Plan {
    int16_t word = 0;
    Trigger trigger;
};

// The step from the word from to the value typed in a description type (D,
// U, F or N with its scaling value, comma decimals; a '.' is taken for the
// comma when there is none). The message instead when the text is not
// exactly a value of the type, lies outside its range, or is the old value.
std::variant<Plan, QString> plan(const QString& letter, const QString& scaling, int16_t from,
                                 const QString& typed);

// The word as the type shows it, comma decimals.
QString valueText(const QString& letter, const QString& scaling, int16_t word);

} // namespace StepTest
