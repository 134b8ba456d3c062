/*
 * Keeps the main window's working windows. Per-kind factories build them, and create() names each
 * one and files it in a creation-ordered list and a case-folded name index. Every window also gets
 * an action in the Window menu carrying its caption. add() numbers new windows from the kind's
 * counter, while recreate() rebuilds them from a stored project list, and both mark the project
 * modified through the Shell. Windows are held by QPointer, so one destroyed elsewhere simply
 * drops out of windows() and find().
 */
#include "windowregistry.h"

#include "common/shell.h"
#include "windownames.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// The kind's value indexes the four-slot factory and counter arrays.
constexpr std::size_t slot(WindowKind kind) {
    return static_cast<std::size_t>(kind);
}

// Captions go into the menu as they are: no "&" becomes a hot key.
QString menuText(const QString& caption) {
    // For example, "A & B" becomes "A && B", which the menu shows as "A & B".
    return QString(caption).replace(u'&', QStringLiteral("&&"));
}

// This dynamic property marks an action as a window entry for entries(), and its value is the
// caption that renameEntries and removeEntry match.
const char* captionProperty = "zorlCaption";

} // namespace

WindowRegistry::WindowRegistry(Shell& shell, QWidget* owner, QMenu* windowMenu)
    : QObject(owner), shell_(shell), owner_(owner), menu_(windowMenu) {
    setObjectName(QStringLiteral("windowregistry"));
    // An empty menu pops up at size 0, and Qt then marks it as outside the
    // screen. Nothing clears that mark when entries come, so every later
    // popup would stay unmapped: clear it once there is something to show.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        if (!menu_->actions().isEmpty())
            menu_->setAttribute(Qt::WA_OutsideWSRange, false);
    });
}

void WindowRegistry::setFactory(WindowKind kind, WindowFactory factory) {
    factories_[slot(kind)] = std::move(factory);
}

bool WindowRegistry::hasFactory(WindowKind kind) const {
    return static_cast<bool>(factories_[slot(kind)]);
}

int WindowRegistry::counter(WindowKind kind) const {
    return counters_[slot(kind)];
}

void WindowRegistry::setCounter(WindowKind kind, int value) {
    counters_[slot(kind)] = value;
    // Once set, the trend counter is reported by counters().
    if (kind == WindowKind::Trend)
        trendCounted_ = true;
}

Complist::Counters WindowRegistry::counters() const {
    Complist::Counters c{counter(WindowKind::Display), counter(WindowKind::Parameter),
                         counter(WindowKind::Graphic), std::nullopt};
    if (trendCounted_)
        c.trend = counter(WindowKind::Trend);
    return c;
}

void WindowRegistry::setCounters(const Complist::Counters& c) {
    setCounter(WindowKind::Display, c.display);
    setCounter(WindowKind::Parameter, c.parameter);
    setCounter(WindowKind::Graphic, c.graphic);
    // A missing trend counter resets to 1 but stays unreported. The value is written directly
    // because setCounter would mark it counted.
    counters_[slot(WindowKind::Trend)] = c.trend.value_or(1);
    trendCounted_ = c.trend.has_value();
}

WorkingWindow* WindowRegistry::create(WindowKind kind, const QString& name, const QString& caption,
                                      const QString& folder) {
    // Names compare case-folded, so "Anzeige1" blocks "anzeige1". A name whose window was
    // destroyed finds null and is free again.
    if (!hasFactory(kind) || find(name))
        return nullptr;
    WorkingWindow* window = factories_[slot(kind)](shell_, owner_);
    // A factory may return null, and then nothing is registered.
    if (!window)
        return nullptr;
    QWidget* w = window->widget();
    w->setWindowTitle(caption);
    w->setObjectName(name);
    w->setAccessibleName(caption);
    window->setWindowFolder(folder);
    windows_.append(w);
    // Overwrites any stale index entry left under the same folded name.
    byName_.insert(name.toCaseFolded(), w);
    return window;
}

WorkingWindow* WindowRegistry::add(WindowKind kind, const QString& folder) {
    // Display counter 3 gives caption "display window3" and name "anzeige3", then counter 4. The
    // counter advances only when a window was made.
    const int n = counter(kind);
    const QString number = QString::number(n);
    const QString caption = WindowNames::captionPrefix(kind) + number;
    const QString name = WindowNames::namePrefix(kind) + number;
    WorkingWindow* window = create(kind, name, caption, folder);
    if (!window)
        return nullptr;
    addEntry(name, caption);
    window->widget()->show();
    setCounter(kind, n + 1);
    shell_.setProjectModified();
    return window;
}

WorkingWindow* WindowRegistry::recreate(const Complist::Window& stored, const QString& folder) {
    // The kind comes from the stored name's prefix; a name with no known prefix yields none.
    const auto kind = Complist::kindOfName(stored.name);
    if (!kind)
        return nullptr;
    WorkingWindow* window = create(*kind, stored.name, stored.title, folder);
    if (!window)
        return nullptr;
    // Engineering mode goes on building the windows it recreates.
    window->setLocked(!shell_.engineering());
    addEntry(stored.name, stored.title);
    QWidget* w = window->widget();
    // Position and size apply per value: a stored left without a top keeps the window's current y.
    if (stored.left || stored.top)
        w->move(stored.left.value_or(w->x()), stored.top.value_or(w->y()));
    if (stored.height || stored.width)
        w->resize(stored.width.value_or(w->width()), stored.height.value_or(w->height()));
    // A window stored invisible is shown all the same.
    w->show();
    shell_.setProjectModified();
    return window;
}

QList<WorkingWindow*> WindowRegistry::windows() const {
    QList<WorkingWindow*> live;
    // Skips windows that are gone, which leave a null QPointer, and widgets that are not
    // WorkingWindows.
    for (const QPointer<QWidget>& w : windows_) {
        if (auto* window = dynamic_cast<WorkingWindow*>(w.data()))
            live.append(window);
    }
    return live;
}

WorkingWindow* WindowRegistry::find(const QString& name) const {
    // A destroyed window leaves a null pointer behind.
    return dynamic_cast<WorkingWindow*>(byName_.value(name.toCaseFolded()).data());
}

QAction* WindowRegistry::addEntry(const QString& windowName, const QString& caption) {
    // The entry is owned by owner_, not the menu, so taking it out of the menu alone does not
    // delete it.
    auto* entry = new QAction(menuText(caption), owner_);
    entry->setObjectName(WindowNames::entryName(windowName));
    entry->setProperty(captionProperty, caption);
    // Every entry shares one slot, and Menueclick tells them apart through sender().
    connect(entry, &QAction::triggered, this, &WindowRegistry::Menueclick);
    menu_->addAction(entry);
    return entry;
}

QList<QAction*> WindowRegistry::entries() const {
    QList<QAction*> list;
    for (QAction* a : menu_->actions()) {
        // Other actions in the Window menu are left out.
        if (a->property(captionProperty).isValid())
            list.append(a);
    }
    return list;
}

void WindowRegistry::renameEntries(const QString& oldCaption, const QString& newCaption) {
    for (QAction* entry : entries()) {
        if (entry->property(captionProperty).toString() == oldCaption) {
            entry->setProperty(captionProperty, newCaption);
            entry->setText(menuText(newCaption));
        }
    }
}

void WindowRegistry::removeEntry(const QString& caption) {
    for (QAction* entry : entries()) {
        // Only the first entry with this caption goes, whereas renameEntries changes all of them.
        if (entry->property(captionProperty).toString() == caption) {
            menu_->removeAction(entry);
            entry->deleteLater();
            return;
        }
    }
}

void WindowRegistry::destroyAll() {
    // Deleting through a null QPointer does nothing, so windows already destroyed are skipped.
    for (const QPointer<QWidget>& w : windows_)
        delete w.data();
    windows_.clear();
    byName_.clear();
    const QList<QAction*> list = menu_->actions();
    // Every action in the menu is removed, window entry or not.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        menu_->removeAction(*it);
    const QList<QAction*> owned = owner_->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (QAction* a : owned) {
        const QString n = a->objectName();
        // Direct child actions of the owner whose names contain these fragments are deleted as
        // well, since removal from the menu leaves them alive.
        if (n.contains(QLatin1String("menuanzeige")) || n.contains(QLatin1String("menueingabe")) ||
            n.contains(QLatin1String("menugrafik")))
            delete a;
    }
}

void WindowRegistry::Menueclick() {
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    // The window name comes from the entry's object name. An unknown sender or a destroyed window
    // makes the click do nothing.
    WorkingWindow* window = find(WindowNames::windowOfEntry(entry->objectName()));
    if (!window)
        return;
    QWidget* w = window->widget();
    // Show, raise and activate together bring a hidden or covered window to the front with focus.
    w->show();
    w->raise();
    w->activateWindow();
}
