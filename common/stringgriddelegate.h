#pragma once

#include <QStyledItemDelegate>

class StringGrid;

// Paints through the grid's drawCell hook, lets the grid see every key
// typed into an editor before the editor does, and makes editors that pass
// other incoming text through the same key filter.
class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit StringGridDelegate(StringGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A StringGridEdit that filters pasted and dropped text like typed keys.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

  private:
    StringGrid* grid_;
};
