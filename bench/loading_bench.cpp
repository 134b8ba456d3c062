// Cost of loading a large project: the variable list pairing a long
// varlist.txt, and the window registry recreating many windows. Both must
// grow in step with their input; each figure is printed beside a baseline
// taken in the same run.
//
//   loading_bench [varlist lines] [windows]

#include "app/windowregistry.h"
#include "catalogs/varlist.h"
#include "tests/testshell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class PlainWindow : public QWidget, public WorkingWindow {
  public:
    PlainWindow(QWidget* owner, bool topLevel)
        : QWidget(owner, topLevel ? Qt::Window : Qt::Widget) {}
    WindowKind kind() const override { return WindowKind::Display; }
    QWidget* widget() override { return this; }
    void setWindowFolder(const QString& folder) override { folder_ = folder; }
    QString windowFolder() const override { return folder_; }
    void setLocked(bool locked) override { locked_ = locked; }
    bool locked() const override { return locked_; }
    void resolve() override {}
    void closeAndStore() override {}

  private:
    QString folder_;
    bool locked_ = false;
};

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// Seconds to recreate n windows, hidden again right away. Top-level windows
// add Qt's own bookkeeping, which walks every top-level window at each show;
// plain child widgets leave the registry's own cost.
double recreate(int n, bool topLevel) {
    TestShell shell;
    QWidget owner;
    QMenu menu;
    WindowRegistry registry(shell, &owner, &menu);
    registry.setFactory(WindowKind::Display, [topLevel](Shell&, QWidget* o) -> WorkingWindow* {
        return new PlainWindow(o, topLevel);
    });
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= n; ++i) {
        Complist::Window stored;
        stored.name = QStringLiteral("anzeige%1").arg(i);
        stored.title = stored.name;
        registry.recreate(stored, QString())->widget()->hide();
    }
    return seconds(t);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000000;
    const int windows = argc > 2 ? std::atoi(argv[2]) : 4000;

    QStringList file(lines);
    QElapsedTimer t;
    t.start();
    qsizetype seen = 0;
    for (const QString& line : file)
        seen += line.indexOf(u'=') + 1;
    const double walk = seconds(t);
    t.restart();
    const QList<varlist::Line> rows = varlist::pairLines(file);
    const double pairing = seconds(t);
    std::printf("varlist.txt of %d empty lines: pairing %.4f s, one walk %.4f s, ratio %.1f "
                "(%lld rows, %lld)\n",
                lines, pairing, walk, pairing / walk, static_cast<long long>(rows.size()),
                static_cast<long long>(seen));

    for (const bool topLevel : {false, true}) {
        const double quarter = recreate(windows / 4, topLevel);
        const double whole = recreate(windows, topLevel);
        std::printf("recreating %d %s: %.3f s, %d: %.3f s, ratio %.1f (4 when linear)\n",
                    windows / 4, topLevel ? "top-level windows" : "windows (registry alone)",
                    quarter, windows, whole, whole / quarter);
    }
    return 0;
}
