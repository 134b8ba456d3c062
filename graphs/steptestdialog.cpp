#include "steptestdialog.h"

#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/shell.h"
#include "common/widgets.h"
#include "graphs/channelresolution.h"
#include "graphs/graphfile.h"
#include "graphs/graphunits.h"
#include "graphs/steptest.h"
#include "graphs/tgrafikform.h"
#include "values/representation.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

StepTestDialog* StepTestDialog::showFor(Tgrafikform* window, Shell& shell) {
    auto* dialog = window->findChild<StepTestDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new StepTestDialog(window, shell);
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

StepTestDialog::~StepTestDialog() {
    // The variable field loses its focus as it goes, after this part of the
    // dialog is gone: no read may start then.
    disconnect(variable_, nullptr, this, nullptr);
}

void StepTestDialog::fill() {
    variable_->setText(window_->settings().zuord.varname[3].trimmed());
    newValue_->clear();
    readValueNow();
}

std::optional<Units::Entry> StepTestDialog::entry() const {
    const auto e = GraphUnits::windowUnits(shell_.projectFolder(), shell_.engineering())
                       .find(variable_->text().trimmed());
    // Only the types a step can be typed in.
    return e && Units::graphIndex(*e) && (e->letter != u"N" || e->scaling) ? e : std::nullopt;
}

// Else the trigger variable's conversion: chart 1's description type and
// the scaling value of its slot.
QString StepTestDialog::letter() const {
    if (const auto e = entry())
        return e->letter;
    return GraphFile::descriptionLetter(window_->settings().vartyp[0]);
}

QString StepTestDialog::scaling() const {
    if (const auto e = entry())
        return e->scaling ? Representation::formatGeneral(*e->scaling, 15) : QString();
    return QString::number(window_->settings().zuord.gnormierung[3], 'g', 15).replace(u'.', u',');
}

QString StepTestDialog::shown(int16_t word) const {
    const auto e = entry();
    const QString unit = e ? e->unit : QString();
    if (auto* label =
            qobject_cast<QLabel*>(static_cast<QFormLayout*>(layout())->labelForField(newValue_)))
        label->setText(unit.isEmpty() ? QStringLiteral("New value")
                                      : QStringLiteral("New value [%1]").arg(unit));
    const QString value = StepTest::valueText(letter(), scaling(), word);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

std::optional<uint16_t> StepTestDialog::address() {
    const QString name = variable_->text().trimmed();
    const auto found = ChannelResolution::channelAddress(
        name, shell_.catalog(), [this](const QString& n) { return shell_.spezLookup(n); });
    if (!found)
        dialogs().message(QStringLiteral("unknown variable ") + name);
    return found;
}

// A word read on the line; nothing when the read failed.
static LineWork readWord(uint16_t address, std::function<void(std::optional<int16_t>)> done) {
    return [address, done = std::move(done)](int32_t handle) {
        int32_t raw = 0;
        std::optional<int16_t> word;
        if (kestro_int_read(handle, address, &raw) == KESTRO_OK)
            word = static_cast<int16_t>(raw);
        return std::function<void()>([done, word] { done(word); });
    };
}

static LineWork writeWord(uint16_t address, int16_t word, std::function<void(bool)> done) {
    return [address, word, done = std::move(done)](int32_t handle) {
        const bool ok = kestro_int_write(handle, address, word) == KESTRO_OK;
        return std::function<void()>([done, ok] { done(ok); });
    };
}

void StepTestDialog::readValueNow() {
    now_->clear();
    const QString name = variable_->text().trimmed();
    const auto found = ChannelResolution::channelAddress(
        name, shell_.catalog(), [this](const QString& n) { return shell_.spezLookup(n); });
    if (found)
        shell_.lineRun(this, readWord(*found, [this](std::optional<int16_t> word) {
                           if (word)
                               now_->setText(shown(*word));
                       }));
}

void StepTestDialog::startClick() {
    if (window_->recording().running()) {
        dialogs().message(QStringLiteral("A recording is running: wait for it, or cancel it"));
        return;
    }
    const QString name = variable_->text().trimmed();
    const auto at = address();
    if (!at)
        return;
    shell_.lineRun(this, readWord(*at, [this, name, at = *at](std::optional<int16_t> old) {
                       if (!old)
                           dialogs().message(QStringLiteral("reading %1 failed").arg(name));
                       else
                           step(name, at, *old);
                   }));
}

void StepTestDialog::step(const QString& name, uint16_t at, int16_t old) {
    now_->setText(shown(old));
    const auto plan = StepTest::plan(letter(), scaling(), old, newValue_->text());
    if (const QString* message = std::get_if<QString>(&plan)) {
        dialogs().message(*message);
        return;
    }
    const StepTest::Plan& step = std::get<StepTest::Plan>(plan);

    // The trigger goes on the variable, in every chart's group as the
    // settings dialog keeps it.
    GraphSettings& s = window_->settings();
    for (const int slot : {3, 7, 11, 15})
        s.zuord.varname[static_cast<size_t>(slot)] = name;
    s.channelAddress[3] = at;
    s.triggerLevel = step.trigger.level;
    s.triggerFlags = static_cast<uint16_t>(
        GraphSettings::kManualMode | (step.trigger.falling ? GraphSettings::kFallingEdge : 0));
    // Armed before the write, in the line's order.
    window_->grafikstartclick();
    QPointer<Tgrafikform> window = window_;
    shell_.lineRun(this, writeWord(at, static_cast<int16_t>(step.word), [window, name](bool ok) {
                       if (ok || !window)
                           return;
                       window->cancelclick();
                       dialogs().message(QStringLiteral("writing %1 failed").arg(name));
                   }));
    const bool back = back_->isChecked();
    disconnect(pending_);
    pending_ = connect(window_, &Tgrafikform::recordingEnded, this, [this, window, at, old, back] {
        disconnect(pending_);
        if (back)
            shell_.lineRun(this, writeWord(at, old, [](bool) {}));
        if (window)
            if (QAction* show = window->action(QStringLiteral("showmeasurements")))
                show->setChecked(true);
    });
    accept();
}
