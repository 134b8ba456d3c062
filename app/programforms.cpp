#include "programforms.h"

#include "catalogs/taboutbox.h"
#include "catalogs/tspezvarlistform.h"
#include "catalogs/ttitelform.h"
#include "catalogs/tvariablenreadform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "common/errorreport.h"
#include "common/widgets.h"
#include "tmainform.h"
#include "windowfactories.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

ProgramForms::ProgramForms(bool engineering) {
    // Menus, dialogs and message boxes too; the windows' own widths were
    // laid out for it.
    QApplication::setFont(programFont());
    mainform_ = std::make_unique<Tmainform>(engineering);
    titelform_ = std::make_unique<Ttitelform>();
    grafikinitform_.reset(createGraphSettingsDialog(*mainform_));
    varlistform_ = std::make_unique<Tvarlistform>(*mainform_);
    spezvarlistform_ = std::make_unique<Tspezvarlistform>(*mainform_);
    aboutbox_ = std::make_unique<TAboutBox>();
    variablenreadform_ = std::make_unique<Tvariablenreadform>();
    zuvarlistform_ = std::make_unique<Tzuvarlistform>(*mainform_);

    Tmainform::Catalogs c;
    c.titelform = titelform_.get();
    c.varlistform = varlistform_.get();
    c.spezvarlistform = spezvarlistform_.get();
    c.aboutbox = aboutbox_.get();
    c.variablenreadform = variablenreadform_.get();
    c.zuvarlistform = zuvarlistform_.get();
    c.grafikinitform = grafikinitform_.get();
    mainform_->setCatalogs(c);
    installWindowFactories(mainform_->registry());
}

ProgramForms::~ProgramForms() {
    // The working windows belong to the main window and may still reach the
    // list windows while they go, so the main window goes first.
    mainform_.reset();
    for (const QPointer<QWidget>& w : recordings_)
        delete w.data();
}

void ProgramForms::openRecordings(const QStringList& paths) {
    for (const QString& path : paths)
        guarded([&] {
            if (QWidget* w = createRecordingWindow(path)) {
                recordings_ << w;
                // A run that shows only recordings ends with the last of them.
                QObject::connect(w, &QObject::destroyed, qApp, [this, w] {
                    if (!mainform_->isVisible() && openRecordingCount(w) == 0)
                        QCoreApplication::exit(0);
                });
                w->show();
            }
        });
}

int ProgramForms::openRecordingCount(const QObject* going) const {
    int n = 0;
    for (const QPointer<QWidget>& w : recordings_)
        n += w && w.data() != going ? 1 : 0;
    return n;
}

int ProgramForms::runRecordings(const QStringList& paths) {
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(
        mainform_.get(), &Tmainform::closed, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    QTimer::singleShot(0, qApp, [this, paths] {
        openRecordings(paths);
        // Nothing could be read: the program is there as usual instead.
        if (openRecordingCount() == 0)
            mainform_->show();
    });
    return QApplication::exec();
}

int ProgramForms::run() {
    // The working windows are top-level windows too; the program ends with
    // the main window, not with the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // The main window has made every store that ending makes by now. quit()
    // would ask every other top-level window to close as well and give up if
    // one refused (a window whose file cannot be written), and it would make
    // an open additional variable list save; exit() just ends the loop.
    QObject::connect(
        mainform_.get(), &Tmainform::closed, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    mainform_->show();
    return QApplication::exec();
}
