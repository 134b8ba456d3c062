/*
 * Builds and runs the "graphic init" dialog, which edits one graphic window's GraphSettings at a
 * time. exchange() copies the settings into the widgets and the working TZuord, then runs the
 * dialog modal to that window. Showing it calls FormShow, which fills the check boxes and name
 * boxes from zuord_. Every way of closing passes through done and FormClose, which write the boxes
 * back into zuord_, and exchange then copies the result into the settings. Name boxes accept drags
 * from the variable lists, and the trigger level is shown either raw or in the trigger variable's
 * units.
 */
#include "graphs/tgrafikinitform.h"

#include "common/dragsource.h"
#include "common/inttext.h"
#include "common/shell.h"
#include "common/widgets.h"
#include "graphs/graphunits.h"
#include "graphs/triggerhint.h"
#include "values/representation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kCream(0xFF, 0xFB, 0xF0);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kPurple(0x80, 0x00, 0x80);

// Widths that line the check boxes and lists up under the KS heads.
constexpr int kLeftWidth = 282;
constexpr int kColumnWidth = 40;

// Sets a solid window background; without setAutoFillBackground the palette colour would not be
// painted.
void fill(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

// The accessible caption falls back to the object name for untitled boxes. A default-constructed
// QColor is invalid, so passing {} keeps the box's normal background.
QGroupBox* group(QWidget* parent, const QString& name, const QString& title, const QColor& color) {
    auto* box = named(new QGroupBox(title, parent), name, title.isEmpty() ? name : title);
    if (color.isValid())
        fill(box, color);
    return box;
}

// Read-only field look: a sunken cream panel of fixed width, at least 20 pixels high.
QLabel* staticText(QWidget* parent, const QString& name, const QString& caption, int width) {
    auto* label = named(new QLabel(parent), name, caption);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFixedWidth(width);
    label->setMinimumHeight(20);
    fill(label, kCream);
    return label;
}

// The selected entry, or -1 when nothing is selected or a text was typed
// that is no entry.
int selectedIndex(const QComboBox* box) {
    // In an editable box, typing changes currentText but can leave currentIndex on the old entry.
    // For example, with time base "5" selected and "7" typed, the index stays 3 but the texts
    // differ, so the result is -1.
    const int i = box->currentIndex();
    if (i < 0 || box->currentText() != box->itemText(i))
        return -1;
    return i;
}

QComboBox* comboBox(QWidget* parent, const QString& name, const QString& caption,
                    const QStringList& items) {
    auto* box = named(new QComboBox(parent), name, caption);
    // A list the user can also type into.
    box->setEditable(true);
    // NoInsert keeps typed text out of the item list, so the list always holds only the entries
    // given here.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

} // namespace

Tgrafikinitform::Tgrafikinitform(Shell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
    setNames(this, QStringLiteral("grafikinitform"), QStringLiteral("graphic init"));
    setWindowTitle(QStringLiteral("graphic init"));
    // Closing this dialog never counts toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(boldFont());
    build();
    // Runs after build() so the layout exists before the first size is set.
    resize(479, 568);
}

Tgrafikinitform::~Tgrafikinitform() = default;

void Tgrafikinitform::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 6);
    layout->setSpacing(3);

    menuBar_ = named(new QMenuBar(this), QStringLiteral("MainMenu1"), QStringLiteral("menu"));
    QMenu* datei = menuBar_->addMenu(QStringLiteral("&File"));
    setNames(datei, QStringLiteral("Datei1"), QStringLiteral("File"));
    beenden1_ = datei->addAction(QStringLiteral("Close"));
    beenden1_->setObjectName(QStringLiteral("Beenden1"));
    connect(beenden1_, &QAction::triggered, this, &Tgrafikinitform::Beenden1Click);
    QMenu* bearbeiten = menuBar_->addMenu(QStringLiteral("&Edit"));
    setNames(bearbeiten, QStringLiteral("Bearbeiten1"), QStringLiteral("Edit"));
    variablenliste1_ = bearbeiten->addAction(QStringLiteral("Show varable list"));
    variablenliste1_->setObjectName(QStringLiteral("Variablenliste1"));
    connect(variablenliste1_, &QAction::triggered, this, &Tgrafikinitform::Variablenliste1Click);
    zuvarlist1_ = bearbeiten->addAction(QStringLiteral("Show additional variable list"));
    zuvarlist1_->setObjectName(QStringLiteral("callzustzlichevariablelist1"));
    connect(zuvarlist1_, &QAction::triggered, this,
            &Tgrafikinitform::callzustzlichevariablelist1Click);
    spezlist1_ = bearbeiten->addAction(QStringLiteral("Show spezial varable list"));
    spezlist1_->setObjectName(QStringLiteral("SpezialVariablenListe1"));
    connect(spezlist1_, &QAction::triggered, this, &Tgrafikinitform::SpezialVariablenListe1Click);
    layout->setMenuBar(menuBar_);

    // Left part of a row, then one cell under each of KS1..KS4.
    auto row = [](QGroupBox* box) {
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(0);
        grid->setColumnMinimumWidth(0, kLeftWidth);
        for (int k = 1; k <= 4; ++k)
            grid->setColumnMinimumWidth(k, kColumnWidth);
        grid->setColumnStretch(0, 1);
        return grid;
    };

    auto* heads = new QWidget(this);
    auto* headGrid = new QGridLayout(heads);
    headGrid->setContentsMargins(4, 0, 4, 0);
    headGrid->setHorizontalSpacing(0);
    headGrid->setColumnMinimumWidth(0, kLeftWidth);
    headGrid->setColumnStretch(0, 1);
    for (int k = 1; k <= 4; ++k) {
        const QString ks = QStringLiteral("KS%1").arg(k);
        auto* head = named(new QLabel(ks, heads), QStringLiteral("LabelKS%1").arg(k), ks);
        head->setFixedWidth(kColumnWidth);
        headGrid->addWidget(head, 0, k, Qt::AlignCenter);
    }
    layout->addWidget(heads);

    QGroupBox* g1 = group(this, QStringLiteral("GroupBox1"), {}, kSkyBlue);
    QGridLayout* r1 = row(g1);
    r1->addWidget(named(new QLabel(QStringLiteral("Graphic visible?"), g1),
                        QStringLiteral("Label1"), QStringLiteral("Graphic visible?")),
                  0, 0);
    for (int k = 0; k < 4; ++k) {
        const QString name = QStringLiteral("CheckBox%1").arg(k + 1);
        visibleBoxes_[k] =
            named(new QCheckBox(g1), name, QStringLiteral("Graphic visible? KS%1").arg(k + 1));
        r1->addWidget(visibleBoxes_[k], 0, k + 1, Qt::AlignCenter);
    }
    layout->addWidget(g1);

    // Name and address boxes of one row: StaticText1/2, 3/4, 5/6, 7/8.
    auto nameRow = [this](QGroupBox* box, QGridLayout* grid, int position, const QString& caption) {
        const int n = 2 * position - 1;
        auto* cells = new QHBoxLayout;
        cells->setSpacing(4);
        addressBoxes_[position - 1] =
            staticText(box, QStringLiteral("StaticText%1").arg(n + 1), caption + " address", 49);
        nameBoxes_[position - 1] =
            staticText(box, QStringLiteral("StaticText%1").arg(n), caption + " name", 225);
        nameBoxes_[position - 1]->setAcceptDrops(true);
        nameBoxes_[position - 1]->installEventFilter(this);
        cells->addWidget(addressBoxes_[position - 1]);
        cells->addWidget(nameBoxes_[position - 1]);
        cells->addStretch(1);
        grid->addLayout(cells, 0, 0);
    };

    for (int j = 1; j <= 3; ++j) {
        const QString title = QStringLiteral("Graphic variable%1").arg(j);
        QGroupBox* g = group(this, QStringLiteral("GroupBox%1").arg(j + 1), title, kMoneyGreen);
        QGridLayout* r = row(g);
        nameRow(g, r, j, title);
        for (int k = 1; k <= 4; ++k) {
            // The names run from CheckBox5 (j=1, k=1) to CheckBox16 (j=3, k=4). The array is
            // stored by variable then chart, which matches variableBox(chart, position).
            const QString name = QStringLiteral("CheckBox%1").arg(4 * j + k);
            QCheckBox*& box = variableBoxes_[(j - 1) * 4 + (k - 1)];
            box = named(new QCheckBox(g), name, title + QStringLiteral(" KS%1").arg(k));
            r->addWidget(box, 0, k, Qt::AlignCenter);
        }
        layout->addWidget(g);
    }

    QGroupBox* g10 = group(this, QStringLiteral("GroupBox10"), {}, {});
    QGridLayout* r10 = row(g10);
    for (int k = 1; k <= 4; ++k) {
        QComboBox*& box = typeBoxes_[k - 1];
        // Entry index 0..3 (D, U, F, N) is the value exchange reads from and writes to vartyp.
        box = comboBox(g10, QStringLiteral("ComboBox%1").arg(k + 1),
                       QStringLiteral("Description type KS%1").arg(k), {"D", "U", "F", "N"});
        box->setFixedWidth(kColumnWidth);
        box->setCurrentIndex(0);
        r10->addWidget(box, 0, k, Qt::AlignCenter);
    }
    layout->addWidget(g10);

    QGroupBox* g5 =
        group(this, QStringLiteral("GroupBox5"), QStringLiteral("Trigger variable"), {});
    QGridLayout* r5 = row(g5);
    nameRow(g5, r5, 4, QStringLiteral("Trigger variable"));
    layout->addWidget(g5);

    QGroupBox* g6 =
        group(this, QStringLiteral("GroupBox6"), QStringLiteral("Trigger parameter"), kSilver);
    auto* r6 = new QGridLayout(g6);
    r6->setContentsMargins(6, 4, 6, 4);
    radioGroup1_ =
        group(g6, QStringLiteral("RadioGroup1"), QStringLiteral("Trigger mode"), kSilver);
    {
        auto* v = new QVBoxLayout(radioGroup1_);
        automatic_ = named(new QRadioButton(QStringLiteral("Automatic"), radioGroup1_),
                           QStringLiteral("RadioGroup1Automatic"), QStringLiteral("Automatic"));
        manual_ = named(new QRadioButton(QStringLiteral("Manual"), radioGroup1_),
                        QStringLiteral("RadioGroup1Manual"), QStringLiteral("Manual"));
        v->addWidget(automatic_);
        v->addWidget(manual_);
        automatic_->setChecked(true);
        // toggled fires on both checking and unchecking manual_, so switching either way updates
        // the visibility.
        connect(manual_, &QRadioButton::toggled, this, &Tgrafikinitform::RadioGroup1Click);
    }
    r6->addWidget(radioGroup1_, 0, 0);
    {
        auto* timeBase = new QVBoxLayout;
        timeBase->addWidget(named(new QLabel(QStringLiteral("Time base"), g6),
                                  QStringLiteral("Label2"), QStringLiteral("Time base")));
        comboBox1_ = comboBox(g6, QStringLiteral("ComboBox1"), QStringLiteral("Time base"),
                              {"1", "2", "3", "5", "10", "20", "30", "50", "100", "200", "300"});
        // Starts with no time base selected; exchange selects the window's value if the list holds
        // it.
        comboBox1_->setCurrentIndex(-1);
        timeBase->addWidget(comboBox1_);
        timeBase->addStretch(1);
        r6->addLayout(timeBase, 0, 1);
    }
    radioGroup2_ =
        group(g6, QStringLiteral("RadioGroup2"), QStringLiteral("Trigger edge"), kSilver);
    {
        auto* v = new QVBoxLayout(radioGroup2_);
        rising_ = named(new QRadioButton(QStringLiteral("Rising edge"), radioGroup2_),
                        QStringLiteral("RadioGroup2Rising"), QStringLiteral("Rising edge"));
        falling_ = named(new QRadioButton(QStringLiteral("Falling edge"), radioGroup2_),
                         QStringLiteral("RadioGroup2Falling"), QStringLiteral("Falling edge"));
        v->addWidget(rising_);
        v->addWidget(falling_);
        rising_->setChecked(true);
    }
    r6->addWidget(radioGroup2_, 1, 0);
    triggerLevel_ =
        group(g6, QStringLiteral("GroupBox7"), QStringLiteral("Trigger level"), kSilver);
    {
        auto* grid = new QGridLayout(triggerLevel_);
        edit1_ = named(new QLineEdit(triggerLevel_), QStringLiteral("Edit1"),
                       QStringLiteral("Trigger level"));
        grid->addWidget(edit1_, 0, 0, 1, 2);
        grid->addWidget(named(new QLabel(QStringLiteral("Scaling value"), triggerLevel_),
                              QStringLiteral("Label3"), QStringLiteral("Scaling value")),
                        1, 0);
        grid->addWidget(named(new QLabel(QStringLiteral("Description type"), triggerLevel_),
                              QStringLiteral("Label4"), QStringLiteral("Description type")),
                        1, 1);
        staticText9_ =
            staticText(triggerLevel_, QStringLiteral("StaticText9"), "Scaling value", 80);
        staticText10_ =
            staticText(triggerLevel_, QStringLiteral("StaticText10"), "Description type", 80);
        grid->addWidget(staticText9_, 2, 0);
        grid->addWidget(staticText10_, 2, 1);
        // The level in the trigger variable's units.
        levelMeaning_ = named(new QLabel(triggerLevel_), QStringLiteral("LevelMeaning"),
                              QStringLiteral("Trigger level meaning"));
        levelMeaning_->setToolTip(
            QStringLiteral("The level is the raw word the controller compares; this is what it "
                           "means with the trigger variable's scaling value."));
        grid->addWidget(levelMeaning_, 3, 0, 1, 2);
        // Every edit of the level updates the scaling, type and meaning fields at once.
        connect(edit1_, &QLineEdit::textChanged, this, &Tgrafikinitform::showTriggerHint);
    }
    r6->addWidget(triggerLevel_, 1, 1);
    layout->addWidget(g6);

    QGroupBox* g8 = group(this, QStringLiteral("GroupBox8"), {}, kPurple);
    {
        auto* v = new QVBoxLayout(g8);
        v->setContentsMargins(6, 6, 6, 6);
        const std::pair<const char*, const char*> buttons[] = {
            {"Button5", "Plot and close"}, {"Button6", "Start and close"}, {"Button7", "Close"}};
        for (const auto& [name, caption] : buttons) {
            auto* b = named(new QPushButton(QString::fromLatin1(caption), g8),
                            QString::fromLatin1(name), QString::fromLatin1(caption));
            // With auto-default off, Enter in Edit1 or a list does not press one of these buttons.
            b->setAutoDefault(false);
            v->addWidget(b);
            // Each button is matched by its object name. Only Button6 leads to a start; the other
            // two close the dialog, and a plot follows.
            if (QLatin1StringView(name) == QLatin1StringView("Button5"))
                connect(b, &QPushButton::clicked, this, &Tgrafikinitform::Button5Click);
            else if (QLatin1StringView(name) == QLatin1StringView("Button6"))
                connect(b, &QPushButton::clicked, this, &Tgrafikinitform::Button6Click);
            else
                connect(b, &QPushButton::clicked, this, &Tgrafikinitform::Button7Click);
        }
    }
    layout->addWidget(g8);
    layout->addStretch(1);
    // Applies the initial Automatic mode, which hides the edge and level boxes.
    RadioGroup1Click();
}

QLabel* Tgrafikinitform::nameBox(int position) const {
    // at() throws std::out_of_range for positions outside 1..4.
    return nameBoxes_.at(position - 1);
}

QLabel* Tgrafikinitform::addressBox(int position) const {
    return addressBoxes_.at(position - 1);
}

QCheckBox* Tgrafikinitform::variableBox(int chart, int position) const {
    // chart is 1..4 and position is 1..3. For example, chart 2 and position 3 give (3-1)*4 + 1 =
    // 9, which is CheckBox14.
    return variableBoxes_.at((position - 1) * 4 + (chart - 1));
}

void Tgrafikinitform::exchange(QWidget* window, GraphSettings& settings, int32_t portHandle,
                               const std::function<void()>& resolve,
                               const std::function<void()>& plot,
                               const std::function<void()>& start) {
    if (exchanging_) {
        // The dialog holds one window's settings at a time.
        raise();
        activateWindow();
        return;
    }
    // Only these four TZuord fields go through the working copy; the others stay in the window's
    // settings untouched.
    TZuord& z = settings.zuord;
    zuord_.koordenable = z.koordenable;
    zuord_.varitemindex = z.varitemindex;
    zuord_.varname = z.varname;
    zuord_.gnormierung = z.gnormierung;

    if (settings.triggerFlags & GraphSettings::kManualMode)
        manual_->setChecked(true);
    else
        automatic_->setChecked(true);
    if (settings.triggerFlags & GraphSettings::kFallingEdge)
        falling_->setChecked(true);
    else
        rising_->setChecked(true);
    // findText returns -1 when the stored time base is not in the list, and that leaves nothing
    // selected.
    comboBox1_->setCurrentIndex(
        comboBox1_->findText(QString::number(settings.timeBase), Qt::MatchExactly));
    edit1_->setText(QString::number(settings.triggerLevel));
    for (int i = 0; i < 4; ++i)
        addressBoxes_[i]->setText(hexText(settings.channelAddress[i], 5));
    for (int k = 0; k < 4; ++k) {
        const int32_t t = settings.vartyp[k];
        // A stored type outside 0..count-1 leaves the list with no selection, which exchange later
        // writes back as -1.
        typeBoxes_[k]->setCurrentIndex(t >= 0 && t < typeBoxes_[k]->count() ? t : -1);
    }
    // varname[3] is the trigger variable, the fourth name box. Its catalog scaling and units entry
    // decide how the level is shown.
    triggerScaling_ = TriggerHint::catalogScaling(shell_.catalog(), z.varname[3]);
    levelEntry_ = unitsEntry(z.varname[3]);
    showLevel(settings.triggerLevel);

    // Modal to the graphic window (and so to the main window that owns it
    // and to the other working windows), not to the list windows: those
    // opened before stay usable as drag sources. The dialog is the graphic
    // window's child only while it is open.
    home_ = parentWidget();
    // The flags are saved so that both reparentings keep the dialog a separate top-level window
    // rather than an embedded child.
    homeFlags_ = windowFlags();
    exchanging_ = true;
    cancelled_ = false;
    if (window)
        setParent(window, homeFlags_);
    // The showEvent raised by exec or runModal calls FormShow, which fills the widgets from
    // zuord_.
    setWindowModality(Qt::WindowModal);
    if (runModal)
        runModal(*this);
    else
        exec();
    exchanging_ = false;
    // The window may be gone by now.
    if (cancelled_)
        return;
    // done has already run FormClose by now, so zuord_ holds the edited state. The close covers a
    // runModal that returned with the dialog still shown.
    if (isVisible())
        close();
    setParent(home_, homeFlags_);

    z.koordenable = zuord_.koordenable;
    z.varitemindex = zuord_.varitemindex;
    z.varname = zuord_.varname;
    z.gnormierung = zuord_.gnormierung;
    // Both bits are cleared first so that only the current radio choices are set; any other
    // trigger flag bits are kept.
    settings.triggerFlags &=
        static_cast<uint16_t>(~(GraphSettings::kManualMode | GraphSettings::kFallingEdge));
    if (manual_->isChecked())
        settings.triggerFlags |= GraphSettings::kManualMode;
    if (falling_->isChecked())
        settings.triggerFlags |= GraphSettings::kFallingEdge;
    const int tb = selectedIndex(comboBox1_);
    // With no entry selected, a typed value or unparsable text, the time base becomes 1.
    settings.timeBase = tb < 0 ? 1 : parseIntTextOr(comboBox1_->itemText(tb), 1);
    // An unreadable level leaves the window's stored level as it was.
    if (const std::optional<int32_t> level = rawLevel())
        settings.triggerLevel = *level;
    if (portHandle != 0 && resolve)
        resolve();
    for (int k = 0; k < 4; ++k)
        settings.vartyp[k] = selectedIndex(typeBoxes_[k]);
    if (startRequest_ == 1) {
        if (start)
            start();
    } else if (plot) {
        plot();
    }
}

void Tgrafikinitform::cancelExchange(QWidget* window) {
    // Only the window the dialog is currently open for can cancel it.
    if (!exchanging_ || !window || parentWidget() != window)
        return;
    cancelled_ = true;
    // Closed like every other way (the lists it opened close too), then no
    // longer the window's child, so that it outlives the window.
    if (isVisible())
        reject();
    // Qt deletes children with their parent, so the dialog moves back home before the window goes.
    // exec then returns, and exchange stops at cancelled_.
    setParent(home_, homeFlags_);
}

void Tgrafikinitform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimized, come from the window system and must
    // not reload the boxes over the user's edits.
    if (!event->spontaneous())
        FormShow();
}

void Tgrafikinitform::FormShow() {
    // Only engineering mode lets the dialog open the lists to drag from.
    const bool lists = shell_.engineering();
    variablenliste1_->setEnabled(lists);
    zuvarlist1_->setEnabled(lists);
    spezlist1_->setEnabled(lists);
    showTriggerHint();
    for (int k = 0; k < 4; ++k)
        visibleBoxes_[k]->setChecked(zuord_.koordenable[k]);
    // varitemindex holds four slots per chart. A slot holding j-1 checks variable j, 5 unchecks
    // it, and any other value leaves the box as it is. For chart 2, variable 3, the slot is index
    // 6, and a value of 2 checks the box.
    for (int k = 1; k <= 4; ++k) {
        for (int j = 1; j <= 3; ++j) {
            const int32_t a = zuord_.varitemindex[(k - 1) * 4 + j - 1];
            if (a == j - 1)
                variableBox(k, j)->setChecked(true);
            else if (a == 5)
                variableBox(k, j)->setChecked(false);
        }
        // The fourth slot of each chart is set to 5 every time the dialog is shown.
        zuord_.varitemindex[(k - 1) * 4 + 3] = 5;
    }
    for (int j = 0; j < 4; ++j)
        nameBoxes_[j]->setText(zuord_.varname[j]);
    // Resets the start request, so a Start from an earlier exchange does not carry over into this
    // one.
    startRequest_ = 0;
}

void Tgrafikinitform::done(int result) {
    // Every way of closing (buttons, menu, Escape, the window's close box)
    // ends here.
    FormClose();
    QDialog::done(result);
}

void Tgrafikinitform::FormClose() {
    for (int k = 0; k < 4; ++k)
        zuord_.koordenable[k] = visibleBoxes_[k]->isChecked();
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 3; ++j)
            zuord_.varitemindex[(k - 1) * 4 + j - 1] = variableBox(k, j)->isChecked() ? j - 1 : 5;
    // Each of the four blocks of four names gets the same four name box texts.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            zuord_.varname[k * 4 + j] = nameBoxes_[j]->text();
    // Only the variable list and the special list are tracked; the list from "Show additional
    // variable list" sets no flag.
    if (varlistOpened_)
        shell_.closeVarlist();
    if (spezlistOpened_) {
        // The shell offers no close for this list; it is found by its name,
        // as drops find their sources.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("spezvarlistform"))
                w->close();
    }
    varlistOpened_ = false;
    spezlistOpened_ = false;
}

void Tgrafikinitform::RadioGroup1Click() {
    const bool manual = manual_->isChecked();
    // The edge and level are shown only in manual mode.
    radioGroup2_->setVisible(manual);
    triggerLevel_->setVisible(manual);
}

void Tgrafikinitform::Button5Click() {
    close();
}

void Tgrafikinitform::Button6Click() {
    // Set before close so that exchange, which reads it after the dialog ends, starts a recording
    // instead of plotting.
    startRequest_ = 1;
    close();
}

void Tgrafikinitform::Button7Click() {
    close();
}

void Tgrafikinitform::Beenden1Click() {
    close();
}

void Tgrafikinitform::Variablenliste1Click() {
    // Opened through the shell, and FormClose closes it again when the dialog ends.
    shell_.showVarlist();
    varlistOpened_ = true;
}

void Tgrafikinitform::callzustzlichevariablelist1Click() {
    shell_.showZuvarlist();
}

void Tgrafikinitform::SpezialVariablenListe1Click() {
    shell_.showSpezlist();
    spezlistOpened_ = true;
}

bool Tgrafikinitform::StaticText1DragOver(const DragSource& source) const {
    // Only the two list kinds are accepted as drag sources; any other control is refused.
    return source.controlKind == QLatin1String("StringGrid") ||
           source.controlKind == QLatin1String("ValueListEditor");
}

void Tgrafikinitform::nameBoxDragDrop(int position, const DragSource& source) {
    // An empty result, when the source names no variable, leaves both boxes unchanged.
    const auto dragged = draggedVariable(source);
    if (!dragged)
        return;
    nameBox(position)->setText(dragged->name);
    addressBox(position)->setText(dragged->address);
    // With units, the slot converts as the variable's entry says.
    GraphSettings s;
    s.zuord.gnormierung = zuord_.gnormierung;
    const Units::Table units =
        GraphUnits::windowUnits(shell_.projectFolder(), shell_.engineering());
    if (GraphUnits::applyEntry(units, dragged->name, position - 1, s)) {
        zuord_.gnormierung = s.zuord.gnormierung;
        if (position < 4 && Units::graphIndex(*units.find(dragged->name)))
            typeBoxes_[position - 1]->setCurrentIndex(s.vartyp[position - 1]);
    }
    if (position == 4) {
        // The register list has no scaling values of its own.
        const bool registers = source.controlKind == QLatin1String("ValueListEditor");
        triggerScaling_ = registers ? std::nullopt : std::optional<QString>(dragged->scaling);
        // The same level, now in the new variable's units.
        const auto raw = rawLevel();
        levelEntry_ = unitsEntry(dragged->name);
        if (raw)
            showLevel(*raw);
        showTriggerHint();
    }
}

std::optional<Units::Entry> Tgrafikinitform::unitsEntry(const QString& name) const {
    // The units table depends on the project folder and on engineering mode, and it is looked up
    // again on every call.
    return GraphUnits::windowUnits(shell_.projectFolder(), shell_.engineering()).find(name);
}

void Tgrafikinitform::showLevel(int32_t raw) {
    // If the entry cannot express the raw value, the entry is dropped and the plain integer is
    // shown. From then on the level is typed raw, and the title has no unit.
    const auto text = levelEntry_ ? GraphUnits::levelInUnits(*levelEntry_, raw) : std::nullopt;
    if (!text)
        levelEntry_.reset();
    edit1_->setText(text ? *text : QString::number(raw));
    const QString unit = levelEntry_ ? levelEntry_->unit : QString();
    triggerLevel_->setTitle(unit.isEmpty() ? QStringLiteral("Trigger level")
                                           : QStringLiteral("Trigger level [%1]").arg(unit));
}

std::optional<int32_t> Tgrafikinitform::rawLevel() const {
    // Without a units entry, the text must be a plain integer. With one, it is converted back from
    // the units, and either way failure gives an empty result.
    return levelEntry_ ? GraphUnits::levelFromUnits(*levelEntry_, edit1_->text())
                       : parseIntText(edit1_->text());
}

void Tgrafikinitform::showTriggerHint() {
    // With a units entry, the meaning shows the low 16 bits as a signed word. For example, a raw
    // value of 40000 shows "= -25536 raw".
    if (levelEntry_) {
        const auto raw = rawLevel();
        staticText9_->setText(levelEntry_->scaling
                                  ? Representation::formatGeneral(*levelEntry_->scaling, 15)
                                  : QStringLiteral("-"));
        staticText10_->setText(levelEntry_->letter);
        levelMeaning_->setText(
            raw ? QStringLiteral("= %1 raw").arg(static_cast<int16_t>(*raw & 0xFFFF))
                : QStringLiteral("-"));
        return;
    }
    // Without units, TriggerHint works out all three texts from the list's scaling text and the
    // typed level.
    const TriggerHint::Texts t = TriggerHint::texts(triggerScaling_, edit1_->text());
    staticText9_->setText(t.scaling);
    staticText10_->setText(t.type);
    levelMeaning_->setText(t.meaning);
}

bool Tgrafikinitform::eventFilter(QObject* watched, QEvent* event) {
    // Maps the watched object to name box position 1..4; any other object goes to the default
    // filter.
    int position = 0;
    for (int i = 0; i < 4; ++i)
        if (watched == nameBoxes_[i])
            position = i + 1;
    if (position == 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* e = static_cast<QDragMoveEvent*>(event);
        const std::optional<DragSource> source = fromMime(e->mimeData());
        if (source && StaticText1DragOver(*source))
            e->acceptProposedAction();
        else
            e->ignore();
        // Returning true consumes the event, so the label itself never handles the drag.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const std::optional<DragSource> source = fromMime(e->mimeData());
        // The source is checked again on drop; a refused drop changes nothing.
        if (!source || !StaticText1DragOver(*source)) {
            e->ignore();
            return true;
        }
        nameBoxDragDrop(position, *source);
        e->acceptProposedAction();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
