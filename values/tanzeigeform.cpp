/*
 * A window holding a grid of controller variables, one per row from row 1, with a menu bar, seven
 * representation tool buttons, and a panel with the "Data update" choice and a Close button. On a
 * poll, readWork copies the grid and hands the line a job that reads every row through
 * LibraryAccess and returns a follow-up that writes the value column back, if the window still
 * exists. ResolveAddresses fills addresses from the catalog or the special list and notes unknown
 * names. The grid is loaded from contentsFile on the first showing and stored there on every
 * close.
 */
#include "values/tanzeigeform.h"

#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/stringgrid.h"
#include "common/widgets.h"
#include "common/windowmenu.h"
#include "values/gridfile.h"
#include "values/readvalues.h"
#include "values/resolution.h"
#include "values/valuegridlayout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both as the tool frame's fixed height and in the constructor's initial window height.
constexpr int kToolAreaHeight = 30;
constexpr int kPanelHeight = 35;
constexpr int kButtonWidth = 75;

// The controller through the library, with the main window's port handle.
class LibraryAccess : public ValueAccess {
  public:
    // Each call reports success only when the library returns KESTRO_OK; the handle is the one
    // lineRun passes to the job.
    explicit LibraryAccess(int32_t handle) : handle_(handle) {}
    bool readInt(uint16_t address, int32_t& raw) override {
        return kestro_int_read(handle_, address, &raw) == KESTRO_OK;
    }
    bool readFloat(uint16_t address, float& value) override {
        return kestro_float_read(handle_, address, &value) == KESTRO_OK;
    }
    bool writeInt(uint16_t address, int32_t value) override {
        return kestro_int_write(handle_, address, value) == KESTRO_OK;
    }
    bool writeFloat(uint16_t address, float value) override {
        return kestro_float_write(handle_, address, value) == KESTRO_OK;
    }

  private:
    int32_t handle_;
};

} // namespace

// The public constructor always makes a display window.
Tanzeigeform::Tanzeigeform(Shell& shell, QWidget* owner)
    : Tanzeigeform(shell, owner, WindowKind::Display) {}

// buildPanel must run before the size calculation below, because it sets panelHeight_.
Tanzeigeform::Tanzeigeform(Shell& shell, QWidget* owner, WindowKind kind)
    : QWidget(owner, Qt::Window), shell_(shell), kind_(kind), roles_(ColumnRoles::of(kind)),
      precision_(Precision::of(kind)) {
    setFont(boldFont());
    buildMenus();
    buildToolBar();
    buildGrid();
    buildPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu1_);
    layout->addWidget(coolBar1_);
    layout->addWidget(stringgrid1_, 1);
    layout->addWidget(panel1_);

    // Room for every column and row as constructed; the menu bar comes on top.
    const GridData& g = stringgrid1_->data();
    // For example, with an assumed 3 rows of default height 20 and panelHeight_ at 35, the height
    // is 30 + 35 + 3 × 22 = 131, plus the menu bar.
    int width = 0;
    for (int c = 0; c < g.colCount(); ++c)
        width += g.colWidth(c) + 2;
    const int height = kToolAreaHeight + panelHeight_ + g.rowCount() * (g.defaultRowHeight() + 2);
    resize(width, height + mainMenu1_->sizeHint().height());
}

Tanzeigeform::~Tanzeigeform() = default;

void Tanzeigeform::buildMenus() {
    mainMenu1_ = named(new QMenuBar(this), QStringLiteral("MainMenu1"), QStringLiteral("menu"));
    // The menus keep the normal font; only the window's contents are bold.
    mainMenu1_->setFont(QApplication::font());

    addWorkingWindowFileMenu(mainMenu1_, this);

    QMenu* bearbeiten = mainMenu1_->addMenu(QStringLiteral("Edit"));
    setNames(bearbeiten, QStringLiteral("Bearbeiten"), QStringLiteral("Edit"));
    // These entry names must match the list in anzeigeformshow, which finds the actions by name to
    // disable them.
    connect(addEntry(bearbeiten, "formcaption", QStringLiteral("Change title")),
            &QAction::triggered, this, &Tanzeigeform::formcaptionclick);
    connect(addEntry(bearbeiten, "varlistshow", QStringLiteral("Show variable list")),
            &QAction::triggered, this, &Tanzeigeform::varlistshowonclick);
    connect(addEntry(bearbeiten, "zuvarlistshow", QStringLiteral("Show additional variable list")),
            &QAction::triggered, this, &Tanzeigeform::zuvarlistshowonclick);
    connect(addEntry(bearbeiten, "spezvarlistshow", QStringLiteral("Show special variable list")),
            &QAction::triggered, this, &Tanzeigeform::spezvarlistshowonclick);

    // Shown at the pointer by Stringgrid1ContextPopup.
    popupMenu1_ = named(new QMenu(this), QStringLiteral("PopupMenu1"), QStringLiteral("lines"));
    connect(addEntry(popupMenu1_, "insert", QStringLiteral("Line insert")), &QAction::triggered,
            this, &Tanzeigeform::insertClick);
    connect(addEntry(popupMenu1_, "append", QStringLiteral("Line append")), &QAction::triggered,
            this, &Tanzeigeform::appendClick);
    connect(addEntry(popupMenu1_, "delete", QStringLiteral("Line delete")), &QAction::triggered,
            this, &Tanzeigeform::deleteClick);
}

void Tanzeigeform::buildToolBar() {
    coolBar1_ = named(new QFrame(this), QStringLiteral("CoolBar1"));
    coolBar1_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    coolBar1_->setFixedHeight(kToolAreaHeight);
    auto* row = new QHBoxLayout(coolBar1_);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    toolBar1_ = named(new QToolBar(coolBar1_), QStringLiteral("ToolBar1"));
    toolBar1_->setMovable(false);
    toolBar1_->setFloatable(false);
    toolBar1_->setIconSize(QSize(16, 16));
    toolBar1_->setContentsMargins(1, 0, 1, 0);
    row->addWidget(toolBar1_);
    row->addStretch(1);

    const QList<QIcon>& images = shell_.imageList();
    // QList::value gives an empty icon when the image list has fewer than seven entries. Each
    // button captures its own index i for ToolButtonClick.
    for (int i = 0; i < Representation::ToolButtonCount; ++i) {
        const QString hint = Representation::buttonHint(kind_, i);
        auto* b =
            named(new QToolButton(toolBar1_), QStringLiteral("ToolButton%1").arg(i + 1), hint);
        b->setIcon(images.value(i));
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { ToolButtonClick(i); });
        toolBar1_->addWidget(b);
        toolButtons_[i] = b;
    }
    // Button 0 is "D", which is the initial representation_.
    toolButtons_[0]->setChecked(true);
}

void Tanzeigeform::buildGrid() {
    stringgrid1_ =
        named(new StringGrid(this), QStringLiteral("stringgrid1"), QStringLiteral("values"));
    // The grid's callbacks route key, selection, edit, click, menu and drag decisions to this
    // window's handlers, some of which are virtual.
    stringgrid1_->setData(ValueGridLayout::defaultGrid(kind_));
    // Padded values fill their column to the last pixels; clip, don't elide.
    stringgrid1_->setTextElideMode(Qt::ElideNone);
    stringgrid1_->keyFilter = [this](int col, int row, QChar key) {
        return StringGridKeyPress(col, row, key);
    };
    stringgrid1_->canSelect = [this](int col, int row) { return StringGridSelectCell(col, row); };
    stringgrid1_->canEdit = [this](int col, int row) { return cellEditable(col, row); };
    stringgrid1_->onClick = [this] { stringgridonclick(); };
    stringgrid1_->onContextMenu = [this](const QPoint& pos) { Stringgrid1ContextPopup(pos); };
    stringgrid1_->dragOver = [this](const DragSource& source, int, int) {
        return Stringgrid1DragOver(source);
    };
    stringgrid1_->drop = [this](const DragSource& source, int, int row) {
        Stringgrid1DragDrop(source, row);
    };
    // Starts at the first data row, second column.
    stringgrid1_->setCurrent(1, 1);
    // Nothing has been read yet, so every value starts grey.
    markValuesUnread();
}

void Tanzeigeform::buildPanel() {
    panel1_ = named(new QFrame(this), QStringLiteral("panel1"), QStringLiteral("panel1"));
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);

    radiogroup1_ = named(new QGroupBox(QStringLiteral("Data update"), panel1_),
                         QStringLiteral("radiogroup1"), QStringLiteral("Data update"));
    auto* items = new QHBoxLayout(radiogroup1_);
    items->setContentsMargins(6, 0, 6, 0);
    updateYes_ = named(new QRadioButton(QStringLiteral("yes"), radiogroup1_),
                       QStringLiteral("radiogroup1yes"), QStringLiteral("yes"));
    updateNo_ = named(new QRadioButton(QStringLiteral("no"), radiogroup1_),
                      QStringLiteral("radiogroup1no"), QStringLiteral("no"));
    items->addWidget(updateYes_, 1);
    items->addWidget(updateNo_, 1);
    updateYes_->setChecked(true);
    // The designed height leaves the radio buttons no room under the group's
    // title at the program's font: the panel grows until they fit.
    panelHeight_ = std::max(kPanelHeight, radiogroup1_->minimumSizeHint().height() + 2);
    panel1_->setFixedHeight(panelHeight_);
    radiogroup1_->setGeometry(1, 1, 130, panelHeight_ - 2);

    button1_ = named(new QPushButton(QStringLiteral("Close"), panel1_), QStringLiteral("close"),
                     QStringLiteral("Close"));
    button1_->setGeometry(200, 3, kButtonWidth, panelHeight_ - 6);
    connect(button1_, &QPushButton::clicked, this, &Tanzeigeform::anzcloseclick);
}

QAction* Tanzeigeform::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// windowFolder_ is joined to the object name without adding a separator.
QString Tanzeigeform::contentsFile() const {
    return windowFolder_ + objectName() + QStringLiteral(".txt");
}

QString Tanzeigeform::fileExtension() const {
    return kind_ == WindowKind::Parameter ? QStringLiteral("ein") : QStringLiteral("anz");
}

bool Tanzeigeform::dataUpdate() const {
    return updateYes_->isChecked();
}

int Tanzeigeform::textWidth(const QString& text) const {
    return stringgrid1_->textWidth(text);
}

void Tanzeigeform::sendMarked() {
    // The grid and roles are captured by value, so the job sends the rows as they were at this
    // call. It returns an empty follow-up because sending shows nothing.
    LineWork work = [g = stringgrid1_->data(), roles = roles_](int32_t handle) {
        LibraryAccess access(handle);
        ValueRows::sendMarked(g, roles, access);
        return std::function<void()>([] {});
    };
    shell_.lineRun(this, std::move(work));
}

void Tanzeigeform::applyCells(const GridData& updated) {
    // Row 0 is skipped, and only cells that differ are set, within the smaller of the two sizes;
    // the batch makes one repaint.
    StringGrid::Batch batch(stringgrid1_);
    const GridData& now = stringgrid1_->data();
    const int rows = std::min(now.rowCount(), updated.rowCount());
    const int cols = std::min(now.colCount(), updated.colCount());
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (now.cell(c, r) != updated.cell(c, r))
                stringgrid1_->setCell(c, r, updated.cell(c, r));
}

// Works on a copy, so on failure the partial result is put in place before the exception moves on
// to the caller.
void Tanzeigeform::loadGrid(const QString& fileName) {
    GridData g = stringgrid1_->data();
    try {
        GridFile::load(g, fileName);
    } catch (...) {
        // What was read before the fault stays in the grid.
        stringgrid1_->setData(g);
        markValuesUnread();
        throw;
    }
    stringgrid1_->setData(g);
    // Values from a file are what was read when it was stored.
    markValuesUnread();
}

void Tanzeigeform::storeGrid(const QString& fileName) const {
    GridFile::store(stringgrid1_->data(), fileName);
}

// --- poll and connect ---------------------------------------------------------

void Tanzeigeform::ResolveAddresses() {
    // On an exception, the rows changed so far are still applied before rethrowing.
    GridData g = stringgrid1_->data();
    try {
        Resolution::resolveAddresses(
            g, roles_, shell_.catalog(),
            [this](const QString& name) { return shell_.spezLookup(name); }, shell_.startFolder());
    } catch (...) {
        applyCells(g);
        throw;
    }
    applyCells(g);
    // A name that neither list knows leaves its row without an address and
    // so without a value; say so at the name rather than show an empty row.
    StringGrid::Batch batch(stringgrid1_);
    // A row is noted as unknown when it has a name but no address after both passes; other rows
    // lose any earlier note.
    for (int r = 1; r < g.rowCount() && r < stringgrid1_->rowCount(); ++r) {
        const bool unknown =
            !g.cell(roles_.variable, r).isEmpty() && g.cell(roles_.address, r).isEmpty();
        stringgrid1_->setCellNote(roles_.variable, r,
                                  unknown ? QStringLiteral("unknown variable") : QString());
    }
}

void Tanzeigeform::ReadValues() {
    if (LineWork work = readWork())
        shell_.lineRun(this, std::move(work));
}

LineWork Tanzeigeform::readWork() {
    // With no port handle or with "Data update" on "no", the values are greyed and an empty job is
    // returned, which ReadValues does not run.
    if (shell_.portHandle() <= 0 || !dataUpdate()) {
        markValuesUnread();
        return {};
    }
    // The line reads the rows as they are now; the window shows what comes
    // back, unless it is gone by then.
    return [g = stringgrid1_->data(), roles = roles_,
            self = QPointer<Tanzeigeform>(this)](int32_t handle) mutable {
        LibraryAccess access(handle);
        std::vector<ValueRows::RowRead> reads = ValueRows::readRows(g, roles, access);
        return std::function<void()>([self = std::move(self), reads = std::move(reads)] {
            if (self)
                self->showReads(reads);
        });
    };
}

void Tanzeigeform::showReads(const std::vector<ValueRows::RowRead>& reads) {
    // A tick read before "Close sio" is not current any more.
    if (!shell_.portOpen())
        return;
    GridData g = stringgrid1_->data();
    // A copy of the grid gets the formatted and padded texts; the returned flags, indexed by row,
    // say which rows were read.
    const std::vector<bool> read = ValueRows::showReads(
        g, roles_, precision_, reads, [this](const QString& text) { return textWidth(text); });
    // Only the value column changes; the view repaints once for all rows.
    StringGrid::Batch batch(stringgrid1_);
    const int rows = std::min(g.rowCount(), stringgrid1_->rowCount());
    for (int r = 1; r < rows; ++r) {
        stringgrid1_->setCell(roles_.value, r, g.cell(roles_.value, r));
        // A row whose read failed keeps the text of an earlier one.
        stringgrid1_->setCellDimmed(roles_.value, r, !read[static_cast<size_t>(r)]);
    }
}

void Tanzeigeform::markValuesUnread() {
    StringGrid::Batch batch(stringgrid1_);
    // Only the dimming changes; the value texts stay.
    for (int r = 1; r < stringgrid1_->rowCount(); ++r)
        stringgrid1_->setCellDimmed(roles_.value, r, true);
}

// --- window events --------------------------------------------------------------

void Tanzeigeform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows started by the program load the grid, not those coming from the window system.
    if (!event->spontaneous())
        anzeigeformshow();
}

void Tanzeigeform::closeEvent(QCloseEvent* event) {
    // An ignored close keeps the window open, for example when its contents file could not be
    // written.
    if (formClose())
        event->accept();
    else
        event->ignore();
}

void Tanzeigeform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anzeigeformresize();
}

bool Tanzeigeform::event(QEvent* event) {
    // Records this window as the project's focus and marks the project modified, then lets normal
    // handling go on.
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(event);
}

// Storing happens in the close path, through formClose.
void Tanzeigeform::closeAndStore() {
    close();
}

void Tanzeigeform::anzeigeformshow() {
    // A locked window cannot open, save, clear, retitle, or change lines, or show the variable
    // lists.
    if (locked_) {
        for (const char* name :
             {"open", "saveas", "varlistshow", "zuvarlistshow", "spezvarlistshow", "ObjektClear",
              "formcaption", "insert", "append", "delete"})
            action(name)->setEnabled(false);
    }
    guarded([this] {
        // Only on the first showing, and only if a contents file exists.
        if (firstShow_ && QFile::exists(contentsFile())) {
            loadGrid(contentsFile());
            if (kind_ == WindowKind::Display)
                stringgrid1_->setColWidth(0, 50);
        }
        // Stays set when loading failed, so the next showing tries again.
        firstShow_ = false;
    });
}

bool Tanzeigeform::anzeigeformclose() {
    // Puts any text still being typed into the grid before it is stored.
    stringgrid1_->commitEditor();
    return guarded([this] {
        storeGrid(contentsFile());
        // The variable list is closed only if this window opened it.
        if (varlistOpened_)
            shell_.closeVarlist();
        varlistOpened_ = false;
    });
}

void Tanzeigeform::activate() {
    shell_.projectKeys().set(QStringLiteral("focus"), objectName());
    shell_.setProjectModified();
}

void Tanzeigeform::anzeigeformresize() {
    // Keeps the Close button 78 pixels from the right edge: its width of 75 plus 3. A width of 400
    // puts it at x = 322.
    button1_->move(width() - 78, button1_->y());
}

// --- menu entries -----------------------------------------------------------------

void Tanzeigeform::anzcloseclick() {
    close();
}

void Tanzeigeform::BeendenClick() {
    close();
}

void Tanzeigeform::BeendenmnClick() {
    shell_.closeMain();
}

void Tanzeigeform::mainfocusClick() {
    shell_.focusMain();
}

void Tanzeigeform::openclick() {
    guarded([this] {
        const QString ext = fileExtension();
        // The filter is "*.anz" for a display window and "*.ein" for a parameter window; an empty
        // name means the dialog was cancelled.
        const QString file = dialogs().openFile(QStringLiteral("Open"), windowFolder_, {},
                                                QStringLiteral("*.") + ext, ext);
        if (!file.isEmpty() && QFile::exists(file))
            loadGrid(file);
    });
}

void Tanzeigeform::saveasclick() {
    guarded([this] {
        const QString ext = fileExtension();
        const QString file = dialogs().saveFile(QStringLiteral("Save as"), windowFolder_, {},
                                                QStringLiteral("*.") + ext, ext);
        if (file.isEmpty())
            return;
        // Commits the editor only after the dialog, just before writing.
        stringgrid1_->commitEditor();
        storeGrid(file);
    });
}

void Tanzeigeform::ObjektClearClick() {
    // Not while this handler still runs on the window.
    if (confirmWindowDelete(shell_, this))
        deleteLater();
}

void Tanzeigeform::formcaptionclick() {
    changeWindowTitle(shell_, this);
}

void Tanzeigeform::varlistshowonclick() {
    shell_.showVarlist();
    // Remembered so that closing this window closes the list again.
    varlistOpened_ = true;
}

void Tanzeigeform::zuvarlistshowonclick() {
    shell_.showZuvarlist();
}

void Tanzeigeform::spezvarlistshowonclick() {
    shell_.showSpezlist();
}

void Tanzeigeform::ToolButtonClick(int button) {
    // The chosen letter only takes effect when a type cell is clicked. Button 3, for example,
    // selects "F".
    representation_ = Representation::letterOfButton(button);
    for (int i = 0; i < Representation::ToolButtonCount; ++i)
        toolButtons_[i]->setChecked(i == button);
}

// --- grid -------------------------------------------------------------------------

void Tanzeigeform::stringgridonclick() {
    const int col = stringgrid1_->currentCol();
    const int row = stringgrid1_->currentRow();
    // A click in the type column of a data row writes the current representation there.
    if (col == roles_.type && row >= 1)
        stringgrid1_->setCell(col, row, representation_);
}

bool Tanzeigeform::StringGridSelectCell(int col, int row) const {
    // Compares column indexes; with the struct's default roles, columns 1 to 5 can be selected,
    // but the address and mark columns cannot.
    return row >= 1 && col >= roles_.variable && col <= roles_.comment;
}

bool Tanzeigeform::cellEditable(int col, int row) const {
    // Only scaling and comment cells can be edited in place.
    return row >= 1 && (col == roles_.scaling || col == roles_.comment);
}

bool Tanzeigeform::StringGridKeyPress(int col, int row, QChar key) {
    if (row < 1)
        return false;
    // Scaling takes signs, digits, the comma, exponent letters and backspace; a '.' is refused
    // because the comma is the decimal separator. The comment column takes any key, and every
    // other column takes none.
    if (col == roles_.scaling)
        return key == u'\b' || QStringLiteral("+,-0123456789Ee").contains(key);
    return col == roles_.comment;
}

bool Tanzeigeform::Stringgrid1DragOver(const DragSource& source) const {
    // Only drags from a string grid or a value list editor are accepted.
    return source.controlKind == QLatin1String("StringGrid") ||
           source.controlKind == QLatin1String("ValueListEditor");
}

void Tanzeigeform::Stringgrid1DragDrop(const DragSource& source, int row) {
    // The title row and rows beyond the grid are not drop targets.
    if (row < 1 || row >= stringgrid1_->rowCount())
        return;
    const auto dragged = draggedVariable(source);
    if (!dragged)
        return;
    StringGrid::Batch batch(stringgrid1_);
    stringgrid1_->setCell(roles_.variable, row, dragged->name);
    stringgrid1_->setCell(roles_.address, row, dragged->address);
    stringgrid1_->setCell(roles_.scaling, row, dragged->scaling);
    // A dropped row always starts as "D", whichever tool button is chosen.
    stringgrid1_->setCell(roles_.type, row, QStringLiteral("D"));
    // A dropped parameter is not sent until the user marks it.
    if (roles_.yesNo >= 0)
        stringgrid1_->setCell(roles_.yesNo, row, QStringLiteral("N"));
}

void Tanzeigeform::Stringgrid1ContextPopup(const QPoint& gridPos) {
    // The grid gives the position in its own coordinates, and the menu needs screen coordinates.
    popupMenu1_->popup(stringgrid1_->mapToGlobal(gridPos));
}

void Tanzeigeform::insertClick() {
    // The new row goes in at the current row.
    stringgrid1_->insertRow(stringgrid1_->currentRow());
}

void Tanzeigeform::appendClick() {
    stringgrid1_->setRowCount(stringgrid1_->rowCount() + 1);
}

void Tanzeigeform::deleteClick() {
    // The last data row stays: without it the title row would be all that is left.
    if (stringgrid1_->rowCount() <= 2)
        return;
    stringgrid1_->removeRow(stringgrid1_->currentRow());
}
