/*
 * Implements the main window. It builds the widgets, connects them to handlers, and drives
 * opening, creating, closing and saving projects through ProjectFiles. A WindowRegistry owns the
 * working windows, and a ConnectionMonitor owns the connection line. The catalog windows arrive
 * afterwards through setCatalogs, and every method here that reaches one checks it for null first.
 * In operator mode there is one project per run and the building entries are off. In engineering
 * mode projects can be switched, and the open one is closed first. The later sections answer the
 * working windows and the monitor by passing their calls on to these objects.
 */
#include "tmainform.h"

#include "app/manuallocation.h"
#include "catalogs/taboutbox.h"
#include "catalogs/tspezvarlistform.h"
#include "catalogs/ttitelform.h"
#include "catalogs/tvariablenreadform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "projectkeys.h"
#include "statusbar.h"
#include "windowfactories.h"
#include "windowregistry.h"

#ifdef ZORL_HAVE_VALUE_WINDOWS
#include "values/tunitsform.h"
#endif

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

namespace {

// setRecentCaption puts this text before the folder, and recentproject1Click finds the folder
// again after its " - ".
const QString recentPrefix = QStringLiteral("Recent project - ");

// Collects the controls the connection monitor works, so the monitor needs no knowledge of
// MainformUi.
ConnectionMonitor::Controls controlsOf(const MainformUi& ui) {
    ConnectionMonitor::Controls c;
    c.openButton = ui.Button1;
    c.closeButton = ui.Button2;
    c.onButton = ui.Button5;
    c.offButton = ui.Button6;
    c.portBox = ui.ComboBox1;
    c.baudBox = ui.ComboBox2;
    c.statusBar = ui.StatusBar1;
    c.activityBar = ui.ProgressBar1;
    c.beepEntry = ui.errorwithbeep1;
    return c;
}

} // namespace

Tmainform::Tmainform(bool engineering, QWidget* parent)
    : QMainWindow(parent),
      registry_((ui_.setupUi(this), new WindowRegistry(*this, this, ui_.Fenster1))),
      project_(*registry_), monitor_(new ConnectionMonitor(controlsOf(ui_), *this, this)),
      engineering_(engineering) {
    move(249, 97);
    // The window cannot be resized. Its height is the designed client height plus the menu bar's
    // hint.
    setFixedSize(MainformUi::clientWidth,
                 MainformUi::clientHeight + menuBar()->sizeHint().height());
    images_ = windowImages();
    connectUi();
    // FormCreate reads the current folder during construction, before anything in the window has
    // run.
    FormCreate();
}

Tmainform::~Tmainform() {
    // The working windows may still call back while they go; let them go
    // while this window is whole.
    registry_->destroyAll();
}

void Tmainform::setCatalogs(const Catalogs& catalogs) {
    // The pointers are not owned, and each may be null.
    catalogs_ = catalogs;
}

void Tmainform::connectUi() {
    connect(ui_.Button1, &QPushButton::clicked, this, &Tmainform::Button1Click);
    connect(ui_.Button2, &QPushButton::clicked, this, &Tmainform::Button2Click);
    connect(ui_.Button5, &QPushButton::clicked, this, &Tmainform::Button5Click);
    connect(ui_.Button6, &QPushButton::clicked, this, &Tmainform::Button6Click);
    connect(ui_.Button3, &QPushButton::clicked, this, &Tmainform::Button3Click);
    // currentIndexChanged also fires when items are cleared, added or selected in code, so
    // FormShow and applyKeys block these signals while they do that.
    connect(ui_.ComboBox1, &QComboBox::currentIndexChanged, this, &Tmainform::ComboBox1Change);
    connect(ui_.ComboBox2, &QComboBox::currentIndexChanged, this, &Tmainform::ComboBox2Change);
    connect(ui_.errorwithbeep1, &QAction::triggered, this, &Tmainform::errorwithbeep1Click);
    connect(ui_.errorwithoutbeep1, &QAction::triggered, this, &Tmainform::errorwithoutbeep1Click);
    connect(ui_.openproject1, &QAction::triggered, this, &Tmainform::openproject1Click);
    connect(ui_.recentproject1, &QAction::triggered, this, &Tmainform::recentproject1Click);
    connect(ui_.newProject1, &QAction::triggered, this, &Tmainform::newProject1Click);
    connect(ui_.closeproject1, &QAction::triggered, this, &Tmainform::closeproject1Click);
    connect(ui_.Anzeigefensterhinzufgen1, &QAction::triggered, this,
            &Tmainform::Anzeigefensterhinzufgen1Click);
    connect(ui_.Parameterfensterhinzufgen1, &QAction::triggered, this,
            &Tmainform::Parameterfensterhinzufgen1Click);
    connect(ui_.Grafikfensterhinzufgen1, &QAction::triggered, this,
            &Tmainform::Grafikfensterhinzufgen1Click);
    connect(ui_.Trendfensterhinzufgen1, &QAction::triggered, this,
            &Tmainform::Trendfensterhinzufgen1Click);
    connect(ui_.Beenden1, &QAction::triggered, this, &Tmainform::Beenden1Click);
    connect(ui_.variablen1, &QAction::triggered, this, &Tmainform::variablen1Click);
    connect(ui_.kestrohelp1, &QAction::triggered, this, &Tmainform::kestrohelp1Click);
    connect(ui_.info1, &QAction::triggered, this, &Tmainform::info1Click);
}

// ---- start and end

void Tmainform::FormCreate() {
    // The trailing slash lets file names be appended directly, so /work becomes /work/.
    startFolder_ = QDir::currentPath();
    if (!startFolder_.endsWith(u'/'))
        startFolder_ += u'/';
    // The window starts with no keys and unmodified.
    project_.keys().clear();
    project_.setModified(false);
}

void Tmainform::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only a show the program asks for runs FormShow, and it runs again on each such show. A
    // spontaneous show from the window system does not redo the setup.
    if (!event->spontaneous())
        FormShow();
}

void Tmainform::FormShow() {
    // Engineering mode keeps the designed caption.
    setWindowTitle(engineering_ ? QStringLiteral("zorl_monitor")
                                : QStringLiteral("zorl_monitor_nr"));
    // The accessible name follows whichever caption was just set.
    setAccessibleName(windowTitle());

    // Before any project is active, the folder is the recent project's folder, so that the "Recent
    // project" entry can name it.
    project_.setFolder(ProjectKeys::folderOf(ProjectFiles::recentFileName()));
    setRecentCaption();

    StatusBar* bar = ui_.StatusBar1;
    for (int i = 0; i < 3; ++i)
        bar->setPanelWidth(i, 80);
    bar->fitLastPanel();

    ui_.Button5->setEnabled(false);
    ui_.Button6->setEnabled(false);
    bar->setPanelText(0, QStringLiteral("handle=????"));
    // Opening and closing the line stay off until a project is opened or created, which enables
    // Button1.
    ui_.Button1->setEnabled(false);
    ui_.Button2->setEnabled(false);

    QProgressBar* progress = ui_.ProgressBar1;
    progress->setRange(0, 80);
    progress->setValue(0);
    // Three 80-pixel panels end at 240, so the bar from 162 to 240 lies inside panel 2, which
    // starts at 160.
    bar->placeBar(progress, 162, 78, 15);

    // The monitor's timer3 is stopped here and again after a project is opened or created.
    monitor_->timer3()->stop();

    // The operator's configuration builds nothing: nothing enables these
    // again in this run. Engineering mode leaves them to their own rules.
    if (!engineering_) {
        for (QAction* a : {ui_.newProject1, ui_.closeproject1, ui_.Anzeigefensterhinzufgen1,
                           ui_.Grafikfensterhinzufgen1, ui_.Parameterfensterhinzufgen1,
                           ui_.variablen1, ui_.Trendfensterhinzufgen1})
            a->setEnabled(false);
        ui_.Button3->setEnabled(false);
        // Trend windows are made in engineering mode only; the operator's
        // menu stays as it always was.
        ui_.Trendfensterhinzufgen1->setVisible(false);
    }
    // Returns at once in operator mode. In engineering mode it sets the building entries by
    // whether a project is active, which at this point it is not.
    enableProjectEntries();
    // Without a recent project the entry would only offer the folder "/".
    if (ProjectFiles::recentFileName().isEmpty())
        ui_.recentproject1->setEnabled(false);

    ui_.GroupBox2->setTitle(QStringLiteral("edit sio-interface"));
    ui_.GroupBox2->setAccessibleName(ui_.GroupBox2->title());
    ui_.ComboBox1->setVisible(true);
    {
        // Without the blocker, refilling the box would reach ComboBox2Change, which stores a baud
        // key and marks the project modified.
        const QSignalBlocker block(ui_.ComboBox2);
        ui_.ComboBox2->clear();
        ui_.ComboBox2->addItems({QStringLiteral("9600"), QStringLiteral("19200"),
                                 QStringLiteral("38400"), QStringLiteral("57600"),
                                 QStringLiteral("76800"), QStringLiteral("115200")});
        ui_.ComboBox2->setCurrentIndex(0);
    }
}

void Tmainform::closeEvent(QCloseEvent* event) {
    // FormClose runs on the first close event only. Later ones still emit closed, but they neither
    // save nor close the line again.
    if (!closedOnce_) {
        closedOnce_ = true;
        FormClose();
    }
    // The close is always accepted, whatever the save did.
    event->accept();
    // ProgramForms ends the event loop on this signal through a queued connection.
    emit closed();
}

void Tmainform::FormClose() {
    // The project's files are written before the line is closed.
    guarded([this] { project_.saveIfModified(); });
    monitor_->closeLine();
}

void Tmainform::Beenden1Click() {
    close();
}

// ---- connection settings

void Tmainform::ComboBox1Change(int index) {
    // A negative index comes when the box is cleared or emptied. It is not a choice, so nothing is
    // stored.
    if (index < 0)
        return;
    ProjectKeys::setPortIndex(project_.keys(), index);
    // Marking the project modified makes the next close or project switch write the key.
    project_.setModified();
}

void Tmainform::ComboBox2Change(int index) {
    if (index < 0)
        return;
    ProjectKeys::setBaudIndex(project_.keys(), index);
    project_.setModified();
}

// The two entries act as a pair, and exactly one of them stays checked.
void Tmainform::setBeepChoice(bool beep) {
    ui_.errorwithbeep1->setChecked(beep);
    ui_.errorwithoutbeep1->setChecked(!beep);
}

void Tmainform::errorwithbeep1Click() {
    setBeepChoice(true);
    ProjectKeys::setBeep(project_.keys(), true);
    project_.setModified();
}

void Tmainform::errorwithoutbeep1Click() {
    setBeepChoice(false);
    ProjectKeys::setBeep(project_.keys(), false);
    project_.setModified();
}

// ---- projects

void Tmainform::setRecentCaption() {
    // The caption is read back by "Recent project"; an "&" in the folder
    // must neither become a hot key nor get lost.
    const QString caption = recentPrefix + project_.folder();
    // The property keeps the plain caption, while the text doubles each ampersand. A folder /a&b/
    // shows as /a&&b/ in the text, but the property keeps /a&b/.
    ui_.recentproject1->setProperty("caption", caption);
    ui_.recentproject1->setText(QString(caption).replace(u'&', QStringLiteral("&&")));
}

void Tmainform::showProjectFolder(bool shortened) {
    StatusBar* bar = ui_.StatusBar1;
    const QString folder = project_.folder();
    if (!shortened) {
        bar->setPanelText(3, folder);
        return;
    }
    // The text is measured in the bar's own font, so the shortened folder fits what the panel
    // draws.
    const QFontMetrics metrics(bar->font());
    // Room for the panel frame on both sides.
    const int room = bar->panelWidth(3) - 8;
    // At the designed width of 569, panel 3 is 569 minus 240, which is 329 pixels, leaving 321
    // pixels for the text.
    bar->setPanelText(3, ProjectKeys::shortenFolder(folder, room, [&metrics](const QString& text) {
                          return metrics.horizontalAdvance(text);
                      }));
}

void Tmainform::applyKeys() {
    // An index that comes back empty leaves its box as it is.
    const ProjectKeys::Settings s = ProjectKeys::read(project_.keys());
    // Selecting while a project opens is no change of the project.
    {
        const QSignalBlocker b1(ui_.ComboBox1);
        const QSignalBlocker b2(ui_.ComboBox2);
        if (s.portIndex)
            ui_.ComboBox1->setCurrentIndex(*s.portIndex);
        if (s.baudIndex)
            ui_.ComboBox2->setCurrentIndex(*s.baudIndex);
    }
    spezName_ = s.spezFileName;
    ui_.Label1->setText(spezName_);
    // focusWorkingWindow uses this name later to find the window that gets the focus.
    focusName_ = s.focusWindow;
    // The beep choice is applied every time, and both menu entries follow it.
    setBeepChoice(s.beep);
}

void Tmainform::LoadComplist() {
    project_.loadComplist();
}

void Tmainform::LoadVarlist() {
    if (catalogs_.varlistform)
        catalogs_.varlistform->LoadVarlist();
}

void Tmainform::LoadSpezList() {
    if (catalogs_.spezvarlistform)
        catalogs_.spezvarlistform->LoadSpezList();
}

void Tmainform::openproject1Click() {
    guarded([this] {
        // The dialog starts in openProjectFolder and suggests the fixed project file name. An
        // empty result means it was cancelled.
        const QString chosen = dialogs().openFile(
            QStringLiteral("Open project"), openProjectFolder(),
            QLatin1String(ProjectFiles::projectFileName),
            QStringLiteral("Project files (*.prj);;All files (*)"), QStringLiteral("prj"));
        if (chosen.isEmpty())
            return;
        // An absolute path keeps the stored recent name independent of the current folder.
        const QString fileName = QFileInfo(chosen).absoluteFilePath();
        // Closing comes before the recent name changes, so a close that throws leaves the settings
        // naming the open project.
        closeOpenProject();
        ProjectFiles::setRecentFileName(fileName);
        // loadKeys throws on a read error. By then the recent name has already changed, and the
        // project is not active.
        project_.loadKeys(fileName);
        project_.setActive(true);
        enableProjectEntries();
        applyKeys();
        // The folder is set before the caption and the window list, which both read it.
        project_.setFolder(ProjectKeys::folderOf(fileName));
        setRecentCaption();
        // From now on there is a recent project, should the rest fail.
        ui_.recentproject1->setEnabled(true);
        // As "Recent project" does: the windows look names up in the register
        // list at the first connection, whether or not its window was shown.
        LoadSpezList();
        ui_.Button1->setEnabled(true);
        showProjectFolder(true);
        // If the window list throws, the entries enabled above stay as they are.
        loadProjectWindows();
        monitor_->timer3()->stop();
    });
}

QString Tmainform::openProjectFolder() const {
    // The open project's folder, else the last project's while it is there,
    // else the folder the program was started in; never "/" by default.
    if (project_.active())
        return project_.folder();
    const QString recent = ProjectFiles::recentFileName();
    // The recent folder is offered only while it still exists as a folder.
    if (!recent.isEmpty() && QFileInfo(ProjectKeys::folderOf(recent)).isDir())
        return ProjectKeys::folderOf(recent);
    return startFolder_;
}

void Tmainform::recentproject1Click() {
    guarded([this] {
        closeOpenProject();
        // The folder is whatever follows the first " - " in the stored caption. "Recent project -
        // /work/p1/" gives /work/p1/, and a caption without it gives an empty folder.
        const QString caption = ui_.recentproject1->property("caption").toString();
        const qsizetype dash = caption.indexOf(QStringLiteral(" - "));
        project_.setFolder(dash < 0 ? QString() : caption.mid(dash + 3));
        // The key file always has the fixed name inside that folder.
        project_.loadKeys(project_.folder() + QLatin1String(ProjectFiles::projectFileName));
        project_.setActive(true);
        enableProjectEntries();
        applyKeys();
        LoadSpezList();
        ui_.Button1->setEnabled(true);
        showProjectFolder(true);
        loadProjectWindows();
    });
}

void Tmainform::loadProjectWindows() {
    // The working windows are recreated before the variable list is loaded, and then this window
    // comes to the front.
    LoadComplist();
    LoadVarlist();
    raise();
    activateWindow();
    // One project per run: nothing opens a second one. Engineering mode
    // switches projects, closing the open one first.
    if (!engineering_) {
        ui_.recentproject1->setEnabled(false);
        ui_.openproject1->setEnabled(false);
        ui_.newProject1->setEnabled(false);
        ui_.closeproject1->setEnabled(false);
    }
}

void Tmainform::newProject1Click() {
    guarded([this] {
        // The dialog starts in the current folder value, which before any project is the recent
        // project's folder or "/".
        const QString chosen = dialogs().saveFile(
            QStringLiteral("New project"), project_.folder(),
            QLatin1String(ProjectFiles::projectFileName),
            QStringLiteral("Project files (*.prj);;All files (*)"), QStringLiteral("prj"));
        if (chosen.isEmpty())
            return;
        const QString fileName = QFileInfo(chosen).absoluteFilePath();
        // Only the chosen folder counts. A typed other.prj in /work/p2 still creates zorl_mon.prj
        // there, while the recent name keeps other.prj.
        const QString folder = ProjectKeys::folderOf(fileName);
        // The project file always has this name, whatever name was typed.
        const QString path = folder + QLatin1String(ProjectFiles::projectFileName);
        const bool existed = QFileInfo::exists(path);
        // An existing project is overwritten only after a yes. A no leaves everything as it was,
        // the open project included.
        if (existed && !dialogs().askYesNo(QStringLiteral(
                           "Do you want to delete or overwrite the current project?")))
            return;
        closeOpenProject();
        // An existing project file is overwritten with one empty line, so its keys are gone.
        ProjectFiles::createProjectFile(path);
        ProjectFiles::setRecentFileName(fileName);
        project_.keys().clear();
        project_.setFolder(folder);
        project_.setActive(true);
        enableProjectEntries();
        setRecentCaption();
        ui_.Button1->setEnabled(true);
        spezName_.clear();
        ui_.Label1->clear();
        // A new folder is shown shortened, and an overwritten one is shown with its full path.
        showProjectFolder(!existed);
        monitor_->timer3()->stop();
        raise();
        activateWindow();
    });
}

void Tmainform::closeproject1Click() {
    guarded([this] { closeProject(); });
}

void Tmainform::closeProject() {
    // saveIfModified writes nothing for an inactive project, but the modified flag is cleared
    // either way.
    if (project_.modified()) {
        project_.saveIfModified();
        project_.setModified(false);
    }
    // Nothing of this run may be written over this folder any more.
    project_.setActive(false);
    enableProjectEntries();
    // The monitor's handler for the close button, Button2, runs before the working windows are
    // destroyed.
    monitor_->Button2Click();
    registry_->destroyAll();
    LoadSpezList();
    ui_.StatusBar1->setPanelText(3, QString());
    for (QPushButton* b : {ui_.Button1, ui_.Button2, ui_.Button5, ui_.Button6})
        b->setEnabled(false);
    ui_.recentproject1->setEnabled(true);
    ui_.openproject1->setEnabled(true);
}

void Tmainform::closeOpenProject() {
    // Otherwise the open project's windows would live on into the next one,
    // be saved into its folder and take the names of its windows. A failed
    // save throws and leaves the open project as it is.
    if (engineering_ && project_.active())
        closeProject();
}

// ---- windows

void Tmainform::enableProjectEntries() {
    // In operator mode the entries keep the state that FormShow and loadProjectWindows gave them.
    if (!engineering_)
        return;
    // A window belongs to a project: made without one, it would write its
    // file into whatever folder the last project left behind.
    const bool open = project_.active();
    for (QAction* a : {ui_.Anzeigefensterhinzufgen1, ui_.Parameterfensterhinzufgen1,
                       ui_.Grafikfensterhinzufgen1, ui_.Trendfensterhinzufgen1})
        a->setEnabled(open);
    ui_.Button3->setEnabled(open);
    // Any project may follow: opening or making one closes the open one first.
    for (QAction* a : {ui_.newProject1, ui_.openproject1, ui_.closeproject1})
        a->setEnabled(true);
    // "Recent project" is offered only while the settings hold a last project file.
    ui_.recentproject1->setEnabled(!ProjectFiles::recentFileName().isEmpty());
}

void Tmainform::Anzeigefensterhinzufgen1Click() {
    // Each new window is made for the current project folder. In engineering mode these entries
    // are enabled only while a project is active.
    registry_->add(WindowKind::Display, project_.folder());
}

void Tmainform::Parameterfensterhinzufgen1Click() {
    registry_->add(WindowKind::Parameter, project_.folder());
}

void Tmainform::Grafikfensterhinzufgen1Click() {
    registry_->add(WindowKind::Graphic, project_.folder());
}

void Tmainform::Trendfensterhinzufgen1Click() {
    registry_->add(WindowKind::Trend, project_.folder());
}

void Tmainform::variablen1Click() {
    if (catalogs_.variablenreadform)
        catalogs_.variablenreadform->exec();
}

void Tmainform::kestrohelp1Click() {
    // programFolder_ wins when it is set. Otherwise the executable's own folder is used.
    const QStringList places = ManualLocation::candidates(
        startFolder_,
        programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_);
    const QString manual = ManualLocation::find(places);
    if (manual.isEmpty()) {
        dialogs().message(ManualLocation::notFoundText(places));
        return;
    }
    // Without a viewer nothing would show at all; say where the manual is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        dialogs().message(ManualLocation::noViewerText(manual));
}

void Tmainform::info1Click() {
    if (catalogs_.aboutbox)
        catalogs_.aboutbox->exec();
}

void Tmainform::Button3Click() {
    // Only the bare file name is stored under the key, so choosing /work/p1/regs.txt stores
    // regs.txt.
    const QString chosen = dialogs().openFile(QStringLiteral("Choose file"), project_.folder(),
                                              QString(), QStringLiteral("All files (*)"));
    if (chosen.isEmpty())
        return;
    spezName_ = QFileInfo(chosen).fileName();
    ui_.Label1->setText(spezName_);
    ProjectKeys::setSpezFileName(project_.keys(), spezName_);
    project_.setModified();
}

// ---- Shell

int32_t Tmainform::portHandle() const {
    return monitor_->portHandle();
}

void Tmainform::lineRun(QObject* receiver, LineWork work) {
    // The work is moved into the monitor together with its receiver.
    monitor_->submit(receiver, std::move(work));
}

bool Tmainform::portOpen() const {
    return monitor_->portOpen();
}

uint16_t Tmainform::plugCode() const {
    return monitor_->plugCode();
}

// A reference to the monitor's 256-entry table, valid as long as the monitor, a child of this
// window, lives.
const std::array<uint16_t, 256>& Tmainform::addressTable() const {
    return monitor_->addressTable();
}

void Tmainform::renameWindowEntries(const QString& oldCaption, const QString& newCaption) {
    registry_->renameEntries(oldCaption, newCaption);
}

void Tmainform::removeWindowEntry(const QString& caption) {
    registry_->removeEntry(caption);
}

std::optional<QString> Tmainform::askTitle(const QString& current) {
    // Without the title dialog, the answer is nullopt.
    if (!catalogs_.titelform)
        return std::nullopt;
    return catalogs_.titelform->ask(current);
}

const QStringList& Tmainform::catalog() const {
    // A function-local empty list gives a reference that stays valid when the variable list is
    // missing.
    static const QStringList none;
    return catalogs_.varlistform ? catalogs_.varlistform->catalog() : none;
}

std::optional<QString> Tmainform::spezLookup(const QString& name) const {
    if (!catalogs_.spezvarlistform)
        return std::nullopt;
    return catalogs_.spezvarlistform->lookup(name);
}

void Tmainform::showVarlist() {
    if (catalogs_.varlistform) {
        catalogs_.varlistform->show();
        catalogs_.varlistform->raise();
    }
}

void Tmainform::closeVarlist() {
    if (catalogs_.varlistform)
        catalogs_.varlistform->close();
}

void Tmainform::showZuvarlist() {
    if (catalogs_.zuvarlistform) {
        catalogs_.zuvarlistform->show();
        catalogs_.zuvarlistform->raise();
    }
}

void Tmainform::showSpezlist() {
    if (catalogs_.spezvarlistform) {
        catalogs_.spezvarlistform->show();
        catalogs_.spezvarlistform->raise();
    }
}

void Tmainform::showUnits() {
    if (projectFolder().isEmpty()) {
        dialogs().message(QStringLiteral("Units belong to a project: open one first."));
        return;
    }
#ifdef ZORL_HAVE_VALUE_WINDOWS
    guarded([this] {
        // The dialog's parent is the variable list when there is one, otherwise this window.
        QWidget* over = catalogs_.varlistform ? static_cast<QWidget*>(catalogs_.varlistform)
                                              : static_cast<QWidget*>(this);
        // The dialog lives on the stack, runs modally, and is destroyed when exec returns.
        Tunitsform form(projectFolder(), over);
        form.exec();
    });
#endif
}

void Tmainform::focusMain() {
    raise();
    activateWindow();
}

void Tmainform::closeMain() {
    close();
}

// ---- ConnectionMonitor::Host

void Tmainform::fillAddressList(int count) {
    if (catalogs_.variablenreadform)
        catalogs_.variablenreadform->fillAddresses(count, monitor_->addressTable());
}

void Tmainform::buildCatalog(int count) {
    if (catalogs_.varlistform)
        catalogs_.varlistform->BuildCatalog(count);
}

void Tmainform::resolveWindows() {
    for (WorkingWindow* window : registry_->windows())
        window->resolve();
}

std::vector<LineWork> Tmainform::windowReads() {
    // The trend windows sample after the value windows, whatever their order.
    std::vector<LineWork> reads;
    const QList<WorkingWindow*> windows = registry_->windows();
    // Two passes keep the registry's order within each group. Trend A, Display B and Trend C give
    // the reads B, A, C. A window whose readWork is empty adds nothing.
    for (bool trend : {false, true})
        for (WorkingWindow* window : windows)
            if ((window->kind() == WindowKind::Trend) == trend)
                if (LineWork work = window->readWork())
                    reads.push_back(std::move(work));
    return reads;
}

void Tmainform::markWindowsUnread() {
    for (WorkingWindow* window : registry_->windows())
        window->markUnread();
}

void Tmainform::disableAddressOrder() {
    if (catalogs_.varlistform)
        catalogs_.varlistform->nachAdressenordnen1()->setEnabled(false);
}

void Tmainform::focusWorkingWindow() {
    WorkingWindow* window = registry_->find(focusName_);
    // A name that finds no window does nothing.
    if (!window)
        return;
    QWidget* w = window->widget();
    // Only a window that is visible and enabled takes the focus.
    if (w->isVisible() && w->isEnabled()) {
        w->activateWindow();
        w->setFocus();
    }
}

void Tmainform::beep() {
    // When beeper_ is set, it replaces the system beep.
    if (beeper_)
        beeper_();
    else
        QApplication::beep();
}
