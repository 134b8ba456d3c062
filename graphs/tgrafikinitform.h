#pragma once

#include "graphs/graphsettings.h"
#include "values/units.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class Shell;
struct DragSource;

// The graph settings dialog "graphic init". One instance serves every
// graphic window: exchange() fills it from the window's settings, shows it
// modal to that window only (list windows opened before stay usable as drag
// sources), takes the edited settings back and lets the window plot or start
// a recording.
class Tgrafikinitform : public QDialog {
    Q_OBJECT
  public:
    explicit Tgrafikinitform(Shell& shell, QWidget* parent = nullptr);
    ~Tgrafikinitform() override;

    // The exchange with one graphic window, from copying its settings in to
    // the plot or start that follows. resolve runs only when portHandle is
    // not 0; start runs after "Start and close", plot after any other close.
    // While the dialog is open for one window, a second request only brings
    // it to the front.
    void exchange(QWidget* window, GraphSettings& settings, int32_t portHandle,
                  const std::function<void()>& resolve, const std::function<void()>& plot,
                  const std::function<void()>& start);
    // Closes the dialog if it is open for window, and the exchange then
    // returns without touching the window's settings: for a window that is
    // about to be closed or destroyed.
    void cancelExchange(QWidget* window);

    // Shows the dialog modally and returns once it has closed. By default a
    // window-modal exec(); tests replace it to act on the open dialog and
    // close it through one of its buttons.
    std::function<void(Tgrafikinitform& dialog)> runModal;

    // 1 after "Start and close", else 0.
    int32_t startRequest() const { return startRequest_; }
    // The working copy (koordenable, varname and varitemindex only).
    const TZuord& working() const { return zuord_; }

    // Name box (StaticText1, 3, 5, 7) and address box (StaticText2, 4, 6, 8)
    // of position 1..4 (channels 1..3, trigger variable).
    QLabel* nameBox(int position) const;
    QLabel* addressBox(int position) const;

    // Handlers.
    void FormShow();
    void FormClose();
    void RadioGroup1Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Beenden1Click();
    void Variablenliste1Click();
    void callzustzlichevariablelist1Click();
    void SpezialVariablenListe1Click();
    bool StaticText1DragOver(const DragSource& source) const;
    // The drop on the name box of position 1..4 (StaticText1DragDrop,
    // StaticText3DragDrop, StaticText5DragDrop, StaticText7DragDrop).
    void nameBoxDragDrop(int position, const DragSource& source);

  public slots:
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    QCheckBox* variableBox(int chart, int position) const;

    // Scaling value, description type and meaning of the trigger level
    // from the trigger variable and Edit1.
    void showTriggerHint();

    Shell& shell_;
    TZuord zuord_;
    // The trigger variable's scaling text from the list it came from; none
    // when no list gives one.
    std::optional<QString> triggerScaling_;
    // Engineering mode with units: the trigger variable's entry, in whose
    // units the level is typed; it is stored raw.
    std::optional<Units::Entry> levelEntry_;
    std::optional<Units::Entry> unitsEntry(const QString& name) const;
    void showLevel(int32_t raw);
    std::optional<int32_t> rawLevel() const;
    int32_t startRequest_ = 0;
    // The running exchange: the dialog's parent before it, and whether it
    // was cancelled.
    bool exchanging_ = false;
    bool cancelled_ = false;
    QPointer<QWidget> home_;
    Qt::WindowFlags homeFlags_;
    bool varlistOpened_ = false;
    bool spezlistOpened_ = false;

    QMenuBar* menuBar_ = nullptr;
    QAction* beenden1_ = nullptr;
    QAction* variablenliste1_ = nullptr;
    QAction* zuvarlist1_ = nullptr;
    QAction* spezlist1_ = nullptr;
    std::array<QCheckBox*, 4> visibleBoxes_{};   // CheckBox1..4
    std::array<QCheckBox*, 12> variableBoxes_{}; // CheckBox5..16, by variable then chart
    std::array<QLabel*, 4> nameBoxes_{};         // StaticText1, 3, 5, 7
    std::array<QLabel*, 4> addressBoxes_{};      // StaticText2, 4, 6, 8
    std::array<QComboBox*, 4> typeBoxes_{};      // ComboBox2..5
    QGroupBox* radioGroup1_ = nullptr;
    QRadioButton* automatic_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QGroupBox* radioGroup2_ = nullptr;
    QRadioButton* rising_ = nullptr;
    QRadioButton* falling_ = nullptr;
    QGroupBox* triggerLevel_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLabel* staticText9_ = nullptr;
    QLabel* staticText10_ = nullptr;
    QLabel* levelMeaning_ = nullptr;
};
