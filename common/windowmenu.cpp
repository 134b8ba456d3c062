/*
 * Helpers for window menus. addEntry and addSeparator give new menu items object names built from
 * Latin-1 names. The two window helpers ask the user first, then update the shell's window
 * entries, which are keyed by window title.
 */
#include "common/windowmenu.h"

#include "common/dialogs.h"
#include "common/shell.h"

QAction* addEntry(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void addSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

bool confirmWindowDelete(Shell& shell, QWidget* window) {
    if (!dialogs().askYesNo(QStringLiteral("Do you really want to remove the window?")))
        return false;
    // Only after a yes is the shell's entry for this title removed; the window itself is not
    // closed here.
    shell.removeWindowEntry(window->windowTitle());
    return true;
}

void changeWindowTitle(Shell& shell, QWidget* window) {
    const QString old = window->windowTitle();
    const std::optional<QString> title = shell.askTitle(old);
    // A cancelled dialog gives no value and leaves both the title and the entries unchanged.
    if (!title)
        return;
    window->setWindowTitle(*title);
    // old is saved before setWindowTitle, because the shell's entries are found by the previous
    // title.
    shell.renameWindowEntries(old, *title);
}
