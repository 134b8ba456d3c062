/*
 * Reads and writes the window list text. split cuts the file's lines into sections. parseSection
 * turns each header and its key lines into a Window, and counters reads the window counters from
 * the last section. On the way back, sectionLines and counterLines write the same key=value lines,
 * so a list that is read and written again keeps its shape. kindOfName checks a stored name
 * against the kind prefixes before that name is used.
 */
#include "complist.h"

#include "common/inttext.h"
#include "common/keyvaluelist.h"
#include "common/textfile.h"
#include "windownames.h"

#include <QRegularExpression>

QList<QStringList> Complist::split(const QStringList& lines) {
    QList<QStringList> sections;
    QStringList current;
    // Until a line without "#" appears, header lines pile into the first section. The flag never
    // resets. For example, "#a;T", "#b;U", "left=1", "#c;V" gives ["#a;T", "#b;U", "left=1"] and
    // ["#c;V"].
    bool seenOther = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'#') && seenOther) {
            sections.append(current);
            current = {line};
            continue;
        }
        if (!line.startsWith(u'#'))
            seenOther = true;
        current.append(line);
    }
    // The last section is appended even when it is empty, so empty input gives one empty section,
    // which parseSection then rejects.
    sections.append(current);
    return sections;
}

std::optional<Complist::Window> Complist::parseSection(const QStringList& section) {
    if (section.isEmpty())
        return std::nullopt;
    const QString& header = section.first();
    // Only the first ";" splits the header; any later ";" stays in the title.
    const qsizetype p = header.indexOf(u';');
    if (p < 0)
        return std::nullopt;
    Window w;
    // The name runs from the second character up to the ";"; a ";" in first
    // place leaves it empty.
    w.name = p > 0 ? header.mid(1, p - 1) : QString();
    // Cleaned as the writer cleans it, so that a title read and written
    // again reads back the same.
    w.title = TextFile::oneLine(header.mid(p + 1));
    const KeyValueList keys(section);
    // Gives nothing both for a missing key and for text that parseIntText rejects, so the two
    // cases read the same.
    auto number = [&keys](const char* key) -> std::optional<int> {
        const auto text = keys.value(QString::fromLatin1(key));
        if (!text)
            return std::nullopt;
        return parseIntText(*text);
    };
    w.left = number("left");
    w.top = number("top");
    w.height = number("height");
    w.width = number("width");
    // Only the exact text "false" hides a window; any other text, "False" included, leaves it
    // visible.
    w.visible = keys.valueOr(QStringLiteral("visible")) != QLatin1String("false");
    return w;
}

std::optional<WindowKind> Complist::kindOfName(const QString& name) {
    // Anchored at both ends and needing at least one digit: the prefix followed by "12" matches,
    // while the bare prefix or the prefix followed by "1/y" does not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The kinds are tried in this order and the first whose prefix fits wins.
    for (WindowKind kind :
         {WindowKind::Display, WindowKind::Parameter, WindowKind::Graphic, WindowKind::Trend}) {
        const QString prefix = WindowNames::namePrefix(kind);
        if (name.startsWith(prefix) && digits.match(name.mid(prefix.size())).hasMatch())
            return kind;
    }
    return std::nullopt;
}

Complist::Counters Complist::counters(const QStringList& lastSection) {
    const KeyValueList keys(lastSection);
    auto counter = [&keys](WindowKind kind) {
        const auto text = keys.value(WindowNames::counterKey(kind));
        const auto value = text ? parseIntText(*text) : std::nullopt;
        // A missing key and text that is not an integer both give 1.
        return value ? *value : 1;
    };
    Counters c{counter(WindowKind::Display), counter(WindowKind::Parameter),
               counter(WindowKind::Graphic), std::nullopt};
    // Trend stays unset unless its key is present; when the key is present but its text is not an
    // integer, it gets 1 like the others.
    if (keys.value(WindowNames::counterKey(WindowKind::Trend)))
        c.trend = counter(WindowKind::Trend);
    return c;
}

// Unset geometry is written as 0, so a value that was not integer text reads back as 0 rather than
// unset.
QStringList Complist::sectionLines(const Window& w) {
    // A line break in a caption would end the header early and make the
    // rest of it a key of its own.
    return {QStringLiteral("#") + w.name + u';' + TextFile::oneLine(w.title),
            QStringLiteral("left=") + QString::number(w.left.value_or(0)),
            QStringLiteral("top=") + QString::number(w.top.value_or(0)),
            QStringLiteral("height=") + QString::number(w.height.value_or(0)),
            QStringLiteral("width=") + QString::number(w.width.value_or(0)),
            QStringLiteral("visible=") +
                (w.visible ? QStringLiteral("true") : QStringLiteral("false"))};
}

QStringList Complist::counterLines(const Counters& c) {
    QStringList lines{
        WindowNames::counterKey(WindowKind::Display) + u'=' + QString::number(c.display),
        WindowNames::counterKey(WindowKind::Parameter) + u'=' + QString::number(c.parameter),
        WindowNames::counterKey(WindowKind::Graphic) + u'=' + QString::number(c.graphic)};
    // Written only when set, mirroring counters, which sets it only when the key exists.
    if (c.trend)
        lines << WindowNames::counterKey(WindowKind::Trend) + u'=' + QString::number(*c.trend);
    return lines;
}
