/*
 * Supplies the parts of the main window that depend on which window kinds are compiled in. Each
 * present kind gets a factory in the registry, and the graph settings dialog, recording windows
 * and tool button images are built here. When their kind is left out of the build, these come back
 * as null or empty instead. The preprocessor flags are the only switch, so the caller never needs
 * to check which kinds exist.
 */
#include "windowfactories.h"

#include "windowregistry.h"

#ifdef ZORL_HAVE_VALUE_WINDOWS
#include "values/valuewindowfactory.h"
#endif
#ifdef ZORL_HAVE_TREND_WINDOWS
#include "trend/ttrendform.h"
#endif
#ifdef ZORL_HAVE_GRAPHIC_WINDOWS
#include "graphs/tgrafikform.h"
#include "graphs/tgrafikinitform.h"
#include "graphs/trecordingform.h"

#include <QDir>
#include <QFileInfo>
#endif

// The (void)registry at the end keeps a build with none of the kinds from warning about an unused
// parameter.
void installWindowFactories(WindowRegistry& registry) {
#ifdef ZORL_HAVE_VALUE_WINDOWS
    registry.setFactory(WindowKind::Display, createDisplayWindow);
    registry.setFactory(WindowKind::Parameter, createParameterWindow);
#endif
#ifdef ZORL_HAVE_GRAPHIC_WINDOWS
    // The lambda turns the form's constructor into a WindowFactory, handing the new form back
    // through its WorkingWindow base.
    registry.setFactory(WindowKind::Graphic, [](Shell& shell, QWidget* owner) -> WorkingWindow* {
        return new Tgrafikform(shell, owner);
    });
#endif
#ifdef ZORL_HAVE_TREND_WINDOWS
    registry.setFactory(WindowKind::Trend, [](Shell& shell, QWidget* owner) -> WorkingWindow* {
        return new Ttrendform(shell, owner);
    });
#endif
    (void)registry;
}

QWidget* createGraphSettingsDialog(Shell& shell) {
#ifdef ZORL_HAVE_GRAPHIC_WINDOWS
    return new Tgrafikinitform(shell);
#else
    (void)shell;
    return nullptr;
#endif
}

QWidget* createRecordingWindow(const QString& path) {
#ifdef ZORL_HAVE_GRAPHIC_WINDOWS
    const GraphFile::GraphData data = GraphFile::loadData(path);
    // A recording saved in a project, or in a folder of it, takes its units.
    QDir folder = QFileInfo(path).absoluteDir();
    // Looks in the file's own folder first and steps one folder up only when that gives no units.
    // So /p/rec/a.dat tries /p/rec/ and then /p/. When cdUp fails at the root, the empty table
    // stays.
    Units::Table units = GraphUnits::windowUnits(folder.path() + '/', true);
    if (units.isEmpty() && folder.cdUp())
        units = GraphUnits::windowUnits(folder.path() + '/', true);
    return new Trecordingform(path, data, units);
#else
    (void)path;
    return nullptr;
#endif
}

QList<QIcon> windowImages() {
#ifdef ZORL_HAVE_VALUE_WINDOWS
    return representationIcons();
#else
    return {};
#endif
}
