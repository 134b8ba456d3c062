/*
 * Shows the special function register list from a project file in a ValueListEditor. It paints
 * header rows red, moves between rows with the Next and Previous buttons, the wheel and the arrow
 * keys, and starts a list drag after a held press. The first show the program requests calls
 * FormShow, which loads the file through LoadSpezList while loadPending_ is set. Parsing and
 * navigation are left to spezlist functions working on the editor's entries. A press arms Timer1
 * and a release stops it, so only a held press reaches Timer1Timer.
 */
#include "catalogs/tspezvarlistform.h"

#include "catalogs/valuelisteditor.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/shell.h"
#include "common/textfile.h"
#include "common/widgets.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Distance from the panel's right edge to the Close button's left edge: at the initial width of
// 289 the button sits at x 211 and, being 75 wide, ends 3 pixels short of the edge.
constexpr int closeButtonFromRight = 78;
const QColor headerRed(255, 0, 0);
} // namespace

Tspezvarlistform::Tspezvarlistform(Shell& shell, QWidget* parent)
    : QWidget(parent, Qt::Window), shell_(shell) {
    setNames(this, "spezvarlistform", "Spezial function register list");
    setWindowTitle("Spezial function register list");
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(289, 478);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ValueListEditor1 =
        named(new ValueListEditor(this), "ValueListEditor1", "special function registers");
    // Header rows are painted by ValueListEditor1DrawCell; for any other row it paints nothing.
    ValueListEditor1->drawCell = [this](QPainter& p, const QRect& r, int col, int row) {
        ValueListEditor1DrawCell(p, r, col, row);
    };
    ValueListEditor1->onMouseDown = [this](Qt::MouseButton b, const QPoint& pos) {
        ValueListEditor1MouseDown(b, pos);
    };
    // Like the grids: a click shorter than the drag delay starts no drag.
    ValueListEditor1->onMouseUp = [this] { Timer1->stop(); };
    // The wheel and the Up and Down keys share one stepping routine; down passes true.
    ValueListEditor1->onWheel = [this](bool down) { ValueListEditor1MouseWheel(down); };
    ValueListEditor1->onKeyDown = [this](QKeyEvent* e) { ValueListEditor1KeyDown(e); };
    layout->addWidget(ValueListEditor1, 1);

    // Placed by hand: "Close" follows the right edge.
    Panel1 = named(new QFrame(this), "Panel1", "buttons");
    Panel1->setFixedHeight(36);
    Button1 = named(new QPushButton("Next", Panel1), "Button1", "Next");
    Button2 = named(new QPushButton("Previous", Panel1), "Button2", "Previous");
    Button3 = named(new QPushButton("Close", Panel1), "Button3", "Close");
    Button1->setGeometry(8, 6, 75, 25);
    Button2->setGeometry(88, 6, 75, 25);
    Button3->setGeometry(width() - closeButtonFromRight, 6, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &Tspezvarlistform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tspezvarlistform::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tspezvarlistform::Button3Click);
    layout->addWidget(Panel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // These 200 ms are replaced by 10 ms at every press, before the timer starts.
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &Tspezvarlistform::Timer1Timer);

    setStayOnTop(this);
}

Tspezvarlistform::~Tspezvarlistform() = default;

void Tspezvarlistform::LoadSpezList() {
    const QString fileName = shell_.spezFileName();
    // The key names a file in the project folder; one with a folder part
    // could reach anywhere, so it loads nothing, like a missing file.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\'))
        return;
    const QString path = shell_.projectFolder() + fileName;
    if (!QFileInfo(path).isFile())
        return;
    QStringList lines;
    try {
        // A read failure shows a message and keeps the entries already loaded.
        lines = TextFile::readLines(path);
    } catch (const std::exception&) {
        dialogs().message("Daten in \"spezreg.txt\" not ok!");
        return;
    }
    // Only a successful read reaches this line and replaces the editor's entries.
    ValueListEditor1->setEntries(spezlist::parseLines(lines));
}

// Looks the name up among the editor's current entries, so the answer follows the last successful
// LoadSpezList.
std::optional<QString> Tspezvarlistform::lookup(const QString& name) const {
    return spezlist::lookup(ValueListEditor1->entries(), name);
}

// The fill depends on the name alone: the same red for every drawn header, and nullopt for any
// other name.
std::optional<QColor> Tspezvarlistform::headerFill(const QString& name) {
    if (spezlist::isDrawnHeader(name))
        return headerRed;
    return std::nullopt;
}

void Tspezvarlistform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show the program asks for can load the list; a spontaneous show, sent by the window
    // system, cannot.
    if (!event->spontaneous())
        FormShow();
}

void Tspezvarlistform::FormShow() {
    if (loadPending_)
        LoadSpezList();
    // Cleared whether or not a file was found and read, so later shows load nothing while the flag
    // stays false.
    loadPending_ = false;
}

void Tspezvarlistform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void Tspezvarlistform::FormResize() {
    // Keeps the Close button the same distance from the right edge on every resize; Panel1 spans
    // the window's width because the layout has no margins.
    Button3->move(Panel1->width() - closeButtonFromRight, Button3->y());
}

void Tspezvarlistform::ValueListEditor1DrawCell(QPainter& painter, const QRect& rect, int col,
                                                int row) {
    // The row's name decides whether this cell is a header cell; for any other row the painter is
    // not touched.
    const std::optional<QColor> fill = headerFill(ValueListEditor1->name(row));
    if (!fill)
        return;
    painter.fillRect(rect, *fill);
    // Column 0 shows the name and every other column the value, drawn 2 pixels in from the top
    // left.
    const QString text = col == 0 ? ValueListEditor1->name(row) : ValueListEditor1->value(row);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

void Tspezvarlistform::ValueListEditor1MouseDown(Qt::MouseButton, const QPoint&) {
    // A press restarts the drag timer at 10 ms; a release before it fires stops it, so only a
    // press held that long starts a drag.
    Timer1->setInterval(10);
    Timer1->start();
}

void Tspezvarlistform::Timer1Timer() {
    // Stopped first, so that one held press starts a single drag.
    Timer1->stop();
    ValueListEditor1->startListDrag();
}

void Tspezvarlistform::ValueListEditor1MouseWheel(bool down) {
    const QList<spezlist::Entry> entries = ValueListEditor1->entries();
    // The step is worked out from a copy of the entries and the current data row.
    const int current = ValueListEditor1->currentDataRow();
    const int to = down ? spezlist::passHeaderDown(entries, current)
                        : spezlist::passHeaderUp(entries, current);
    // The row and the focus change only when the step moved; a step that stays put changes
    // nothing.
    if (to != current) {
        ValueListEditor1->setCurrentDataRow(to);
        ValueListEditor1->setFocus();
    }
}

// Any other key is ignored here.
void Tspezvarlistform::ValueListEditor1KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down)
        ValueListEditor1MouseWheel(true);
    else if (event->key() == Qt::Key_Up)
        ValueListEditor1MouseWheel(false);
}

// A jump from spezlist::next sets the top row, and sets the current row only when its currentRow
// is not negative; no jump leaves the view as it is.
void Tspezvarlistform::Button1Click() {
    const auto jump =
        spezlist::next(ValueListEditor1->entries(), ValueListEditor1->currentDataRow());
    if (!jump)
        return;
    ValueListEditor1->setTopRow(jump->topRow);
    if (jump->currentRow >= 0)
        ValueListEditor1->setCurrentDataRow(jump->currentRow);
}

// Works like Button1Click with spezlist::previous, but sets both the top row and the current row
// from the jump.
void Tspezvarlistform::Button2Click() {
    const auto jump =
        spezlist::previous(ValueListEditor1->entries(), ValueListEditor1->currentDataRow());
    if (!jump)
        return;
    ValueListEditor1->setTopRow(jump->topRow);
    ValueListEditor1->setCurrentDataRow(jump->currentRow);
}

void Tspezvarlistform::Button3Click() {
    close();
}
