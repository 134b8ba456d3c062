#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class StringGrid;

// "Units...": edits the project's units.txt, one row per variable (name,
// description type, scaling value, unit), and the recorder's sample period.
class Tunitsform : public QDialog {
    Q_OBJECT
  public:
    // projectFolder ends with "/". Reads its units.txt when there is one;
    // throws ZorlError when it is there but cannot be read.
    explicit Tunitsform(const QString& projectFolder, QWidget* parent = nullptr);
    ~Tunitsform() override;

    StringGrid* grid() const { return StringGrid1; }
    QLineEdit* periodEdit() const { return Edit1; }
    QPushButton* saveButton() const { return Button1; }
    QPushButton* cancelButton() const { return Button2; }

    // Spare empty rows below the entries, for new ones.
    static constexpr int kSpareRows = 20;

  public slots:
    // Save: writes units.txt and closes, or names the first row that cannot
    // be an entry and stays open.
    void Button1Click();
    // Cancel: closes without writing.
    void Button2Click();

  private:
    QString folder_;
    StringGrid* StringGrid1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
};
