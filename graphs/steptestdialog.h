#pragma once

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
// trigger variable's conversion, and whether the old value goes back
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

    QLineEdit* variableField() const { return variable_; }
    QLabel* valueNow() const { return now_; }
    QLineEdit* newValueField() const { return newValue_; }
    QCheckBox* backBox() const { return back_; }

  public slots:
    // Resolves the variable and reads its value now.
    void readValueNow();
    void startClick();

  private:
    StepTestDialog(Tgrafikform* window, Shell& shell);
    void fill();
    // The variable's address; a message and none when no list knows it.
    std::optional<uint16_t> address();
    QString letter() const;
    QString scaling() const;

    Tgrafikform* window_;
    Shell& shell_;
    QLineEdit* variable_ = nullptr;
    QLabel* now_ = nullptr;
    QLineEdit* newValue_ = nullptr;
    QCheckBox* back_ = nullptr;
    QMetaObject::Connection pending_;
};
