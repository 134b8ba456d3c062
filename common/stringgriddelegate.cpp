/*
 * Connects a StringGrid's hooks to Qt's item delegation. paint hands each cell to the grid's
 * drawCell hook and falls back to the styled default when the hook is unset or returns false.
 * createEditor builds a StringGridEdit whose per-character check asks the grid's keyFilter about
 * that cell. eventFilter lets the grid's editorKey consume key presses before the default delegate
 * handling does. The delegate keeps a plain pointer to the grid, which is also its QObject parent.
 */
#include "common/stringgriddelegate.h"

#include "common/stringgrid.h"
#include "common/stringgridedit.h"

#include <QKeyEvent>
#include <QPainter>

StringGridDelegate::StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (grid_->drawCell) {
        painter->save();
        // save and restore keep any pen, brush or clip change made by drawCell from leaking into
        // the default paint or into the next cell.
        const bool done = grid_->drawCell(*painter, option.rect, index.column(), index.row());
        painter->restore();
        if (done)
            return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    StringGrid* grid = grid_;
    const int col = index.column();
    const int row = index.row();
    // col and row are captured by value, so the check stays bound to the cell the editor was
    // opened on; an unset keyFilter accepts every character.
    auto* editor = new StringGridEdit(parent, [grid, col, row](QChar ch) {
        return !grid->keyFilter || grid->keyFilter(col, row, ch);
    });
    editor->setFrame(
        editor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, editor));
    return editor;
}

bool StringGridDelegate::eventFilter(QObject* editor, QEvent* event) {
    // The grid's key filter and Enter handling come before the editor's own.
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(editor);
        if (w && grid_->editorKey(static_cast<QKeyEvent*>(event), w))
            return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
