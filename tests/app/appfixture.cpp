/*
 * Builds a running program for window tests: one process-wide QApplication, temporary settings and
 * start folders, an in-process controller simulator, scripted dialogs and the program forms. Fake
 * working windows record each call in one shared list. The constructor's order matters: the
 * settings location, the current folder and the simulator's slave path in KESTRO_COM1 are all set
 * before the forms are made. The destructor removes the forms, then the dialogs, then the
 * simulator. settle() delivers queued calls until the connection monitor reports the line idle.
 */
#include "appfixture.h"

#include "app/connectionmonitor.h"
#include "app/statusbar.h"
#include "app/windowregistry.h"
#include "common/textfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <thread>

// Made on the first call and never deleted, so every fixture in the test binary shares one
// application. argc and argv are static because QApplication keeps references to them for its
// whole life.
QApplication& testApp() {
    static int argc = 1;
    static char name[] = "app_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void writeFile(const QString& path, const QStringList& lines) {
    TextFile::writeLines(path, lines);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

FakeWindow::FakeWindow(WindowKind kind, QWidget* owner) : QWidget(owner, Qt::Window), kind_(kind) {
    resize(200, 100);
}

// One list for all fake windows in the process; each fixture clears it in its constructor.
QStringList& FakeWindow::calls() {
    static QStringList list;
    return list;
}

// The counter and the call record are updated before the throw, so a failing resolve still shows
// in resolved and calls().
void FakeWindow::resolve() {
    ++resolved;
    calls() << QStringLiteral("resolve ") + objectName();
    if (failResolve)
        throw std::runtime_error("resolve failed");
}

// The outer callable ignores its int32_t argument. Counting and recording happen only when the
// returned inner action runs, not when readWork or the outer callable is called.
LineWork FakeWindow::readWork() {
    return [this](int32_t) {
        return std::function<void()>([this] {
            ++read;
            calls() << QStringLiteral("read ") + objectName();
            if (failRead)
                throw std::runtime_error("read failed");
        });
    };
}

void FakeWindow::closeAndStore() {
    ++stored;
    calls() << QStringLiteral("store ") + objectName();
    // folder_ is used as a plain prefix, so it must end in a separator for the file to land inside
    // the window folder.
    TextFile::writeLines(folder_ + objectName() + QStringLiteral(".txt"), {windowTitle()});
    hide();
}

AppFixture::AppFixture(bool engineering) {
    testApp();
    FakeWindow::calls().clear();
    // Settings go to the temporary config folder, set before anything below is created.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir::setCurrent(start.path());
    sim = std::make_unique<ctrlsim::PtySimulator>();
    // The simulator's slave device path is published as KESTRO_COM1 before the forms exist.
    qputenv("KESTRO_COM1", QByteArray::fromStdString(sim->path()));
    dialogs = std::make_unique<ScriptedDialogs>();
    forms = std::make_unique<ProgramForms>(engineering);
    main().setBeeper([this] { ++beeps; });
    main().show();
}

// Only queued meta-calls, that is results posted across threads, are delivered; timers are not.
// There are at most 60000 rounds about 1 ms apart, ending early once the line is idle. The
// delivery after the loop shows results posted in the last round.
void AppFixture::settle() const {
    for (int i = 0; i < 60000; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (main().monitor().lineIdle())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Owned parts go in reverse order of construction. The temporary folders are declared first, so
// they are removed after the body.
AppFixture::~AppFixture() {
    forms.reset();
    dialogs.reset();
    sim.reset();
}

void AppFixture::setController(uint16_t plugCode, std::vector<uint16_t> table, bool on) {
    sim->withController([&](ctrlsim::Controller& c) {
        c.setReg(8, plugCode);
        // Register 7 is 0x0000 when on is true and 0x0020 otherwise; all three changes happen
        // under the simulator's lock.
        c.setReg(7, on ? 0x0000 : 0x0020);
        c.setAddressTable(table);
    });
}

void AppFixture::writeProject(const QStringList& keys, const QStringList& complist,
                              const QStringList& varlist) {
    // The key list is always written. complist.txt and varlist.txt are written only when
    // non-empty, so an empty list leaves any earlier file in place.
    writeFile(projectFolder() + QStringLiteral("zorl_mon.prj"), keys);
    if (!complist.isEmpty())
        writeFile(projectFolder() + QStringLiteral("complist.txt"), complist);
    if (!varlist.isEmpty())
        writeFile(projectFolder() + QStringLiteral("varlist.txt"), varlist);
}

void AppFixture::openProject() {
    // The answer is queued before the click, because the click takes it from the scripted dialogs.
    dialogs->answerOpenFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
    main().openproject1Click();
}

// Only the display and parameter factories are replaced; other kinds keep whatever factory the
// registry had.
void AppFixture::useFakeWindows() {
    for (WindowKind kind : {WindowKind::Display, WindowKind::Parameter}) {
        main().registry().setFactory(kind, [kind](Shell&, QWidget* owner) -> WorkingWindow* {
            return new FakeWindow(kind, owner);
        });
    }
}

QString AppFixture::panel(int i) const {
    return main().ui().StatusBar1->panelText(i);
}
