/*
 * Works out a step test's new word and trigger from typed text, and formats a word for display,
 * through the Representation conversions.
 */
#include "steptest.h"

#include "values/representation.h"

namespace StepTest {

Trigger triggerFor(int16_t from, int16_t to) {
    const int32_t a = from, b = to;
    // Half the step, rounded up, is added towards the new value. For 10 to 11: level 10 + 1 = 11,
    // rising. For 10 to 7: (3 + 1) / 2 = 2, so level 8, falling.
    if (b > a)
        return {a + (b - a + 1) / 2, false};
    return {a - (a - b + 1) / 2, true};
}

std::variant<Plan, QString> plan(const QString& letter, const QString& scaling, int16_t from,
                                 const QString& typed) {
    QString text = typed.trimmed();
    if (!text.contains(u','))
        text.replace(u'.', u',');
    switch (Representation::checkSend(letter, text, scaling)) {
    case Representation::SendCheck::NotANumber:
        return QStringLiteral("'%1' is not a value of type %2").arg(typed.trimmed(), letter);
    case Representation::SendCheck::OutOfRange:
        return QStringLiteral("%1 is out of range for type %2").arg(typed.trimmed(), letter);
    case Representation::SendCheck::Ok:
        break;
    }
    const auto send = Representation::sendValue(letter, text, scaling);
    if (!send || !std::holds_alternative<int32_t>(*send))
        return QStringLiteral("'%1' is not a value of type %2").arg(typed.trimmed(), letter);
    // The converted value keeps only its low 16 bits as a signed word, so 65535 becomes -1 and
    // compares equal to a from of -1.
    const auto word = static_cast<int16_t>(static_cast<uint16_t>(std::get<int32_t>(*send)));
    if (word == from)
        return QStringLiteral("no step: %1 is the old value").arg(typed.trimmed());
    return Plan{word, triggerFor(from, word)};
}

QString valueText(const QString& letter, const QString& scaling, int16_t word) {
    // U shows the word as it is; the other types take it signed.
    const int32_t raw = letter == u"U" ? static_cast<uint16_t>(word) : word;
    // A word the type cannot show gives empty text.
    return Representation::readWord(letter, raw, scaling, 7).value_or(QString());
}

} // namespace StepTest
