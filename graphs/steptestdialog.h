#pragma once

#include "values/units.h"
#include <QDialog>

#include <QMetaObject>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class Shell;
class Tgrafikform;

// "Step test..." of a graphic window in engineering mode: the variable (the
// trigger variable by default), its value now and the new value, in the
// trigger variable's conversion (or the variable's units), and whether the old value goes back
// afterwards. "Start" arms the window's recording with a level trigger
// midway on the step, writes the new value and closes; once the recording
// has ended (plotted, given up or cancelled) the old value is written back
// if asked and the measurements show. One dialog per window.
class StepTestDialog : public QDialog {
    Q_OBJECT
  public:
    // The window's dialog, made on first use, filled from its settings and
    // the controller, and shown.
    static StepTestDialog* showFor(Tgrafikform* window, Shell& shell);
    ~StepTestDialog() override;

    QLineEdit* variableField() const { return variable_; }
    QLabel* valueNow() const { return now_; }
    QLineEdit* newValueField() const { return newValue_; }
    QCheckBox* backBox() const { return back_; }

  public slots:
    // Resolves the variable and reads its value now.
    void readValueNow();
    void startClick();
    // The rest of "Start", once the variable's value is read.
    void step(const QString& name, uint16_t at, int16_t old);

  private:
    StepTestDialog(Tgrafikform* window, Shell& shell);
    void fill();
    // The variable's address; a message and none when no list knows it.
    std::optional<uint16_t> address();
    // The variable's unit entry (engineering mode with units.txt) where the
    // step can be typed in it; then the values are in its units.
    std::optional<Units::Entry> entry() const;
    QString letter() const;
    QString scaling() const;
    // "1500 rpm", and the new value's label with the unit.
    QString shown(int16_t word) const;

    Tgrafikform* window_;
    Shell& shell_;
    QLineEdit* variable_ = nullptr;
    QLabel* now_ = nullptr;
    QLineEdit* newValue_ = nullptr;
    QCheckBox* back_ = nullptr;
    QMetaObject::Connection pending_;
};
