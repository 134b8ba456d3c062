/*
 * A parameter window built on Tanzeigeform whose rows can be typed into and sent. The constructor
 * hides the close button, puts a "Send" button in its place and hooks the grid's double-click and
 * Enter callbacks. Key presses are filtered by column role, and Enter normalises the input cell
 * through ValueRows. Send commits the open editor before sendMarked. Row 0 is the header and is
 * never edited, and the locked state gates the yes/no keys and cell clicks.
 */
#include "values/teingabeform.h"

#include "common/errorreport.h"
#include "common/stringgrid.h"
#include "common/widgets.h"
#include "values/readvalues.h"

#include <QFrame>
#include <QPushButton>

Teingabeform::Teingabeform(Shell& shell, QWidget* owner)
    : Tanzeigeform(shell, owner, WindowKind::Parameter) {
    // Starts unlocked, so yes/no keys and cell clicks pass from the start.
    setLocked(false);

    // Button1 stays, invisible, under its own name; "Send" takes its place.
    QPushButton* button1 = closeButton();
    setNames(button1, QStringLiteral("Beenden"), QStringLiteral("Close"));
    button1->setVisible(false);
    button2_ = named(new QPushButton(QStringLiteral("Send"), panel()), QStringLiteral("senden"),
                     QStringLiteral("Send"));
    // Send takes the hidden close button's place; anzeigeformresize keeps it at the right edge
    // afterwards.
    button2_->setGeometry(button1->geometry());
    connect(button2_, &QPushButton::clicked, this, &Teingabeform::sendenclick);

    grid()->onDoubleClick = [this] { stringgrid1Dblclick(); };
    grid()->onEnter = [this](int col, int row) { inputEnter(col, row); };
}

bool Teingabeform::cellEditable(int col, int row) const {
    return row >= 1 && (col == roles().input || col == roles().comment);
}

// Returns whether the cell takes the key. The input column takes only backspace, Enter, signs,
// comma, digits and hex letters. The yes/no column never takes the key itself but writes it
// uppercased while unlocked, so 'y' becomes "Y". The comment column takes anything, and the header
// and other columns take nothing.
bool Teingabeform::StringGridKeyPress(int col, int row, QChar key) {
    if (row < 1)
        return false;
    if (col == roles().input)
        return key == u'\b' || key == u'\r' ||
               QStringLiteral("+,-0123456789ABCDEFabcdef").contains(key);
    if (col == roles().yesNo) {
        if (!locked() && QStringLiteral("YyNn").contains(key))
            grid()->setCell(col, row, key.toUpper());
        return false;
    }
    return col == roles().comment;
}

void Teingabeform::inputEnter(int col, int row) {
    if (col != roles().input || row < 1)
        return;
    // Works on a copy of the grid data and writes back only this one cell, and only when
    // normaliseInput returns true; textWidth is handed over for measuring text.
    guarded([&] {
        GridData g = grid()->data();
        if (ValueRows::normaliseInput(g, row, roles(),
                                      [this](const QString& text) { return textWidth(text); }))
            grid()->setCell(col, row, g.cell(col, row));
    });
}

// While locked, a click never reaches the base handling.
void Teingabeform::stringgridonclick() {
    if (!locked())
        Tanzeigeform::stringgridonclick();
}

// Toggles "Y" and "N", and only uppercases "y" or "n" without toggling; other contents stay. This
// is not gated by the lock.
void Teingabeform::stringgrid1Dblclick() {
    const int col = grid()->currentCol();
    const int row = grid()->currentRow();
    if (col != roles().yesNo || row < 1)
        return;
    const QString mark = grid()->cell(col, row);
    if (mark == QLatin1String("Y"))
        grid()->setCell(col, row, QStringLiteral("N"));
    else if (mark == QLatin1String("N"))
        grid()->setCell(col, row, QStringLiteral("Y"));
    else if (mark == QLatin1String("y") || mark == QLatin1String("n"))
        grid()->setCell(col, row, mark.toUpper());
}

void Teingabeform::sendenclick() {
    // Without a port handle above 0 nothing happens, and the editor stays open.
    if (shell().portHandle() <= 0)
        return;
    // What is being typed counts as typed.
    grid()->commitEditor();
    sendMarked();
}

bool Teingabeform::eingabeformclose() {
    return anzeigeformclose();
}

// Skipped while button2_ is null; otherwise Send keeps its y and sits at width minus the close
// button's width minus 2.
void Teingabeform::anzeigeformresize() {
    if (button2_)
        button2_->move(width() - closeButton()->width() - 2, button2_->y());
}
