/*
 * A line editor that sends every non-keystroke source of text through one check: keyboard paste,
 * the context menu's Paste, middle-button selection paste, drops and input-method commits all
 * reach accepts(). That check requires a printable character and then asks the callback given at
 * construction. Ordinary typed keys are left to QLineEdit.
 */
#include "common/stringgridedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

StringGridEdit::StringGridEdit(QWidget* parent, std::function<bool(QChar)> accept)
    : QLineEdit(parent), accept_(std::move(accept)) {}

bool StringGridEdit::accepts(QChar ch) const {
    // Only what a key can type: no line breaks or tabs from pasted text.
    return ch.isPrint() && (!accept_ || accept_(ch));
}

void StringGridEdit::insertFiltered(const QString& text) {
    // One character at a time, so the filter sees the text as typing would
    // have left it.
    for (QChar ch : text) {
        if (accepts(ch))
            insert(QString(ch));
    }
}

void StringGridEdit::pasteFrom(QClipboard::Mode mode) {
    // An empty clipboard yields empty text, so nothing is inserted.
    insertFiltered(QGuiApplication::clipboard()->text(mode));
}

void StringGridEdit::keyPressEvent(QKeyEvent* event) {
    // Caught before QLineEdit, whose own paste would insert the clipboard text unchecked.
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void StringGridEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's own "Paste" is rewired to the filtered paste.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        // Matched by prefix, so a caption followed by its shortcut still matches; tr() in
        // QLineEdit's context looks up the same translation the standard menu uses.
        if (!action->text().startsWith(pasteText))
            continue;
        // Removing this editor's connections to the action's triggered signal leaves only the
        // filtered paste; connections to other receivers stay.
        disconnect(action, &QAction::triggered, this, nullptr);
        action->setObjectName(QStringLiteral("edit-paste"));
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->popup(event->globalPos());
}

void StringGridEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Deselecting first makes the pasted text land at the cursor instead of replacing a
        // selection, since insert() replaces selected text.
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void StringGridEdit::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->text();
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    // The cursor moves to the drop point before inserting, because insertFiltered writes at the
    // cursor; CopyAction tells the drag source not to remove the dragged text.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    insertFiltered(text);
}

void StringGridEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Pre-edit updates with no committed text pass through untouched.
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString kept;
    for (QChar ch : event->commitString()) {
        if (accepts(ch))
            kept += ch;
    }
    // A new event keeps the pre-edit text, its attributes and the replacement range, and only the
    // committed characters are filtered; for example, a commit of "a", a newline and "b" becomes
    // "ab" when the callback accepts letters.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}
