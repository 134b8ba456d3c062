/*
 * Runs a graphic window's step test dialog. showFor reuses the window's existing dialog or makes
 * one, then refills it; editing the variable rereads its value through the controller. startClick
 * checks that no recording runs, then resolves and reads the variable and plans the step. It
 * rewrites the trigger settings, starts the recording and writes the new word. When recordingEnded
 * next fires, it restores the old word if asked and ticks the measurements action.
 */
#include "steptestdialog.h"

#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/shell.h"
#include "common/widgets.h"
#include "graphs/channelresolution.h"
#include "graphs/graphfile.h"
#include "graphs/steptest.h"
#include "graphs/tgrafikform.h"
#include "values/representation.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

StepTestDialog* StepTestDialog::showFor(Tgrafikform* window, Shell& shell) {
    // Only a direct child of the window is looked up; a new dialog is made with the window as its
    // parent.
    auto* dialog = window->findChild<StepTestDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new StepTestDialog(window, shell);
    // Refilled on every call, so a reshown dialog shows the current trigger variable and an empty
    // new value.
    dialog->fill();
    dialog->show();
    dialog->raise();
    return dialog;
}

StepTestDialog::StepTestDialog(Tgrafikform* window, Shell& shell)
    : QDialog(window), window_(window), shell_(shell) {
    setObjectName(QStringLiteral("steptest"));
    setWindowTitle(QStringLiteral("Step test"));
    auto* form = new QFormLayout(this);
    variable_ = named(new QLineEdit(this), QStringLiteral("variable"), QStringLiteral("Variable"));
    now_ = named(new QLabel(this), QStringLiteral("valuenow"), QStringLiteral("Value now"));
    newValue_ = named(new QLineEdit(this), QStringLiteral("newvalue"), QStringLiteral("New value"));
    back_ = named(new QCheckBox(QStringLiteral("back to the old value afterwards"), this),
                  QStringLiteral("back"));
    back_->setChecked(true);
    form->addRow(QStringLiteral("Variable"), variable_);
    form->addRow(QStringLiteral("Value now"), now_);
    form->addRow(QStringLiteral("New value"), newValue_);
    form->addRow(back_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start = buttons->addButton(QStringLiteral("Start"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("start"));
    start->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &StepTestDialog::startClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(variable_, &QLineEdit::editingFinished, this, &StepTestDialog::readValueNow);
}

void StepTestDialog::fill() {
    // Slot 3, chart 1's fourth slot, holds the trigger variable's name.
    variable_->setText(window_->settings().zuord.varname[3].trimmed());
    newValue_->clear();
    readValueNow();
}

// The trigger variable's conversion: chart 1's description type and the
// scaling value of its slot.
QString StepTestDialog::letter() const {
    return GraphFile::descriptionLetter(window_->settings().vartyp[0]);
}

QString StepTestDialog::scaling() const {
    // Up to 15 significant digits with a comma decimal, the form StepTest takes: 0.5 becomes
    // "0,5".
    return QString::number(window_->settings().zuord.gnormierung[3], 'g', 15).replace(u'.', u',');
}

std::optional<uint16_t> StepTestDialog::address() {
    const QString name = variable_->text().trimmed();
    const auto found = ChannelResolution::channelAddress(
        name, shell_.catalog(), [this](const QString& n) { return shell_.spezLookup(n); });
    if (!found)
        dialogs().message(QStringLiteral("unknown variable ") + name);
    return found;
}

void StepTestDialog::readValueNow() {
    // Cleared first, so an unknown variable or a failed read leaves the label empty, with no
    // message, unlike address().
    now_->clear();
    const QString name = variable_->text().trimmed();
    const auto found = ChannelResolution::channelAddress(
        name, shell_.catalog(), [this](const QString& n) { return shell_.spezLookup(n); });
    int32_t raw = 0;
    if (found && kestro_int_read(shell_.portHandle(), *found, &raw) == KESTRO_OK)
        now_->setText(StepTest::valueText(letter(), scaling(), static_cast<int16_t>(raw)));
}

void StepTestDialog::startClick() {
    // Refused while a recording runs, because the trigger settings below are rewritten and a
    // recording is started.
    if (window_->recording().running()) {
        dialogs().message(QStringLiteral("A recording is running: wait for it, or cancel it"));
        return;
    }
    const QString name = variable_->text().trimmed();
    const auto at = address();
    if (!at)
        return;
    const int32_t handle = shell_.portHandle();
    int32_t raw = 0;
    // The old value is read afresh rather than taken from the label. The step starts from it, and
    // it is the value written back.
    if (kestro_int_read(handle, *at, &raw) != KESTRO_OK) {
        dialogs().message(QStringLiteral("reading %1 failed").arg(name));
        return;
    }
    const auto old = static_cast<int16_t>(raw);
    now_->setText(StepTest::valueText(letter(), scaling(), old));
    const auto plan = StepTest::plan(letter(), scaling(), old, newValue_->text());
    if (const QString* message = std::get_if<QString>(&plan)) {
        dialogs().message(*message);
        return;
    }
    const StepTest::Plan& step = std::get<StepTest::Plan>(plan);

    // The trigger goes on the variable, in every chart's group as the
    // settings dialog keeps it.
    GraphSettings& s = window_->settings();
    // Slots 3, 7, 11 and 15 are each chart's fourth slot.
    for (const int slot : {3, 7, 11, 15})
        s.zuord.varname[static_cast<size_t>(slot)] = name;
    s.channelAddress[3] = *at;
    s.triggerLevel = step.trigger.level;
    // Manual mode always; the falling edge only for a downward step.
    s.triggerFlags = static_cast<uint16_t>(
        GraphSettings::kManualMode | (step.trigger.falling ? GraphSettings::kFallingEdge : 0));
    // The recording is armed before the write, so the step comes while the recorder waits for the
    // level to be crossed.
    window_->grafikstartclick();
    if (kestro_int_write(handle, *at, step.word) != KESTRO_OK) {
        // A failed write cancels the recording just started; the changed trigger settings stay.
        window_->cancelclick();
        dialogs().message(QStringLiteral("writing %1 failed").arg(name));
        return;
    }
    const bool back = back_->isChecked();
    const uint16_t target = *at;
    Tgrafikform* window = window_;
    // Any earlier pending restore is dropped, so a second test does not also write back the first
    // test's old value.
    disconnect(pending_);
    pending_ = connect(window_, &Tgrafikform::recordingEnded, this,
                       [this, window, handle, target, old, back] {
                           // Disconnected on its first run, so the old value is written back once,
                           // after whichever recording ends next.
                           disconnect(pending_);
                           if (back)
                               kestro_int_write(handle, target, old);
                           if (QAction* show = window->action(QStringLiteral("showmeasurements")))
                               show->setChecked(true);
                       });
    accept();
}
