#include "appfixture.h"

#include "app/windowregistry.h"
#include "tests/testshell.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Shortest of a few runs, in seconds.
template <typename F> double fastest(F&& run) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

// Recreating a project's windows looks every name up once; with many
// windows that must not cost a walk over all of them each time.
TEST(WindowRegistry, FindsNamesWithoutWalkingTheWindowList) {
    testApp();
    TestShell shell;
    QWidget owner;
    QMenu menu;
    WindowRegistry registry(shell, &owner, &menu);
    registry.setFactory(WindowKind::Display, [](Shell&, QWidget* o) -> WorkingWindow* {
        return new FakeWindow(WindowKind::Display, o);
    });
    constexpr int windows = 1000;
    QStringList names;
    for (int i = 1; i <= windows; ++i) {
        Complist::Window stored;
        stored.name = QStringLiteral("anzeige%1").arg(i);
        stored.title = stored.name;
        ASSERT_TRUE(registry.recreate(stored, QString()));
        names << stored.name.toUpper();
    }
    // Results as before: any letter case, and nothing for a removed window.
    EXPECT_EQ(registry.find(QStringLiteral("ANZEIGE7"))->widget()->objectName(), "anzeige7");
    delete registry.find(QStringLiteral("anzeige7"))->widget();
    EXPECT_EQ(registry.find(QStringLiteral("anzeige7")), nullptr);
    EXPECT_EQ(registry.windows().size(), windows - 1);

    int found = 0;
    const double oneWalk = fastest([&] { found += int(registry.windows().size()); });
    const double lookups = fastest([&] {
        for (const QString& name : names)
            found += registry.find(name) ? 1 : 0;
    });
    EXPECT_GT(found, 0);
    // Walking the list at every lookup costs about `windows` walks.
    EXPECT_LT(lookups, 50 * oneWalk) << lookups << " s against one walk of " << oneWalk << " s";
}
