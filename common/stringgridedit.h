#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>

// The in-place editor of a StringGrid cell. Text that arrives other than by
// typed keys (a paste by key or from the context menu, the middle-button
// selection paste, a drop, an input method) goes through the cell's key
// filter one character at a time, exactly as if it had been typed.
class StringGridEdit : public QLineEdit {
    Q_OBJECT
  public:
    // accept: the cell's key filter for one character.
    StringGridEdit(QWidget* parent, std::function<bool(QChar)> accept);

    // Inserts each character of text that the filter accepts at the cursor.
    void insertFiltered(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    void pasteFrom(QClipboard::Mode mode);
    bool accepts(QChar ch) const;

    std::function<bool(QChar)> accept_;
};
