/*
 * Exercises the main form through the shared application fixture: its idle state after start, the
 * names and captions of its widgets and menus, what a screen reader reads from the status panels,
 * the hidden single-instance windows, the project keys written by settings changes, and how Help
 * finds the manual. Every test reads the form through main() and its designed elements through
 * ui(); dialogs records message boxes instead of showing them, and forms holds the other program
 * windows.
 */
#include "appfixture.h"

#include "app/statusbar.h"
#include "catalogs/tvarlistform.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class Mainform : public ::testing::Test, public AppFixture {
  protected:
    // Shorthand so each check names the designed element directly.
    const MainformUi& ui() { return main().ui(); }
};

} // namespace

TEST_F(Mainform, StartsIdleWithItsDesignedElements) {
    EXPECT_EQ(main().objectName(), QStringLiteral("mainform"));
    EXPECT_EQ(main().windowTitle(), QStringLiteral("zorl_monitor_nr"));
    EXPECT_EQ(main().startFolder(), startFolder());
    EXPECT_EQ(main().projectFolder(), QStringLiteral("/"));
    EXPECT_EQ(ui().recentproject1->text(), QStringLiteral("Recent project - /"));
    EXPECT_EQ(ui().GroupBox2->title(), QStringLiteral("edit sio-interface"));
    // Before any port is opened, the first panel shows the placeholder handle text.
    EXPECT_EQ(panel(0), QStringLiteral("handle=????"));
    EXPECT_EQ(ui().ComboBox1->count(), 8);
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("com1"));
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("9600"));
    EXPECT_TRUE(ui().ComboBox1->isEditable());
    EXPECT_TRUE(ui().errorwithbeep1->isChecked());
    EXPECT_FALSE(main().projectModified());
    EXPECT_FALSE(main().portOpen());
    EXPECT_EQ(main().portHandle(), 0);

    // Panels 0 to 2 are 80 pixels each, so together they take 240 pixels.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui().StatusBar1->panelWidth(i), 80);
    // The last panel takes the rest of the 569-pixel client width.
    EXPECT_EQ(ui().StatusBar1->width(), 569);
    // 569 minus the 240 pixels of the fixed panels leaves 329, and the last label starts at x=240.
    EXPECT_EQ(ui().StatusBar1->panelWidth(3), 329);
    const auto* last = main().findChild<QLabel*>(QStringLiteral("StatusBar1Panel3"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->geometry(), QRect(240, 0, 329, ui().StatusBar1->height()));
    // The status texts fit their 80-pixel panels.
    const auto* label = main().findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"));
    ASSERT_TRUE(label);
    // Six pixels of the 80 are kept for the label's frame and margins; each status text a panel
    // can show must fit in the remaining 74.
    for (const char* text :
         {"connect: fail", "connect: yes", "handle=????", "St-code:FFFF", "St-code:8888"})
        EXPECT_LE(label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)), 80 - 6)
            << text;
    // The bar spans x=162 to 162+78=240, inside panel 2's 160 to 240 range.
    EXPECT_EQ(ui().ProgressBar1->maximum(), 80);
    EXPECT_EQ(ui().ProgressBar1->geometry().left(), 162);
    EXPECT_EQ(ui().ProgressBar1->width(), 78);

    EXPECT_FALSE(main().monitor().timer1()->isActive());
    EXPECT_FALSE(main().monitor().timer2()->isActive());
    EXPECT_FALSE(main().monitor().timer3()->isActive());

    // Buttons, combo boxes and menu actions are mixed as QObject, so the check reads the common
    // "enabled" property instead of calling a type-specific method.
    const struct {
        QObject* element;
        bool enabled;
    } states[] = {
        {ui().Button1, false},
        {ui().Button2, false},
        {ui().Button5, false},
        {ui().Button6, false},
        {ui().Button3, false},
        {ui().newProject1, false},
        {ui().closeproject1, false},
        {ui().Anzeigefensterhinzufgen1, false},
        {ui().Parameterfensterhinzufgen1, false},
        {ui().Grafikfensterhinzufgen1, false},
        {ui().Trendfensterhinzufgen1, false},
        {ui().variablen1, false},
        {ui().openproject1, true},
        {ui().recentproject1, false}, // no recent project to offer
        {ui().Beenden1, true},
        {ui().kestrohelp1, true},
        {ui().info1, true},
        {ui().ComboBox1, true},
        {ui().ComboBox2, true},
    };
    for (const auto& s : states) {
        const bool enabled = s.element->property("enabled").toBool();
        EXPECT_EQ(enabled, s.enabled) << s.element->objectName().toStdString();
    }
}

// Each caption must also be the widget's accessible name, which is what assistive tools read.
TEST_F(Mainform, NamedComponentsCarryNameAndCaption) {
    const struct {
        const char* name;
        const char* caption;
    } widgets[] = {
        {"GroupBox1", "Serial interface"},
        {"Button1", "Open sio"},
        {"Button2", "Close sio"},
        {"GroupBox2", "edit sio-interface"},
        {"GroupBox3", "Control"},
        {"Button5", "On"},
        {"Button6", "Off"},
        {"GroupBox4", "Special function register"},
        {"Button3", "Choose file"},
    };
    for (const auto& w : widgets) {
        auto* found = main().findChild<QWidget*>(QString::fromLatin1(w.name));
        ASSERT_TRUE(found) << w.name;
        EXPECT_EQ(found->accessibleName(), QString::fromLatin1(w.caption)) << w.name;
    }
    // These carry no caption, so only their existence under the given name is checked.
    for (const char* name :
         {"ComboBox1", "ComboBox2", "Label1", "StatusBar1", "ProgressBar1", "MainMenu1"})
        EXPECT_TRUE(main().findChild<QWidget*>(QString::fromLatin1(name))) << name;

    // Builds one line per top-level menu entry (menu name, title, then each visible item as
    // name=text, separators as "-") so a single comparison covers order, names and texts.
    QStringList menus;
    for (QAction* top : main().menuBar()->actions()) {
        QString line = top->text();
        if (QMenu* m = top->menu()) {
            line = m->objectName() + u' ' + line + u':';
            // What the user sees: engineering mode's entries are hidden here.
            for (QAction* a : m->actions())
                if (a->isVisible())
                    line += u' ' + a->objectName() + u'=' +
                            (a->isSeparator() ? QStringLiteral("-") : a->text());
        } else {
            // An entry without a submenu, such as the variables action, is written as its own
            // object name and text.
            line = top->objectName() + u' ' + line;
        }
        menus << line;
    }
    // Hidden entries such as Trendfensterhinzufgen1 are absent from the expected lines.
    EXPECT_EQ(menus, QStringList({
                         "Datei1 &File: newProject1=New project openproject1=Open project "
                         "closeproject1=Close project N3=- recentproject1=Recent project - / N2=- "
                         "Beenden1=&Close all",
                         "Bearbeiten1 &Edit: Anzeigefensterhinzufgen1=Add display window "
                         "Parameterfensterhinzufgen1=Add parameterisation window "
                         "Grafikfensterhinzufgen1=Add graphic window",
                         "Fenster1 &Window:",
                         "siointerface1 Sio-interface: errorwithbeep1=Error with beep "
                         "errorwithoutbeep1=Error without beep",
                         "variablen1 &Variables",
                         "Help1 &Help: kestrohelp1=Help N1=- info1=Info",
                     }));
}

TEST_F(Mainform, StatusPanelsAreReadByTheirText) {
    // A screen reader announces the name first: it must be what the panel shows.
    StatusBar* bar = ui().StatusBar1;
    // A missing panel or accessibility interface gives a readable placeholder, so the failure
    // message names the panel instead of crashing.
    const auto spoken = [&](int i) {
        auto* label = bar->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(i));
        QAccessibleInterface* a = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
        return a ? a->text(QAccessible::Name) : QStringLiteral("<no panel %1>").arg(i);
    };
    EXPECT_EQ(spoken(0), QStringLiteral("handle=????"));
    bar->setPanelText(1, QStringLiteral("St-code:8888"));
    bar->setPanelText(3, QStringLiteral("/projects/pump/"));
    bar->setPanelText(0, QStringLiteral("connect: yes"));
    EXPECT_EQ(spoken(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(spoken(1), QStringLiteral("St-code:8888"));
    // Panel 2 is never set in this test, so its name stays empty.
    EXPECT_EQ(spoken(2), QString());
    EXPECT_EQ(spoken(3), QStringLiteral("/projects/pump/"));
}

TEST_F(Mainform, SingleInstanceWindowsStartHidden) {
    EXPECT_FALSE(forms->varlistform().isVisible());
    EXPECT_EQ(forms->varlistform().objectName(), QStringLiteral("varlistform"));
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        // The main form is the one top-level window expected to be visible.
        if (w != &main()) {
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        }
    }
}

TEST_F(Mainform, SettingsChangesWriteKeysBeforeAnyProject) {
    // Changing a combo box writes its key at once, even with no project open, and marks the
    // project modified.
    ui().ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(main().projectKeys().lines(), QStringList({"comx=2"}));
    EXPECT_TRUE(main().projectModified());
    // Switching to error without beep and back leaves a single comxerror=0 key, so a repeated key
    // is overwritten in place while new keys are appended in order of change.
    ui().errorwithoutbeep1->trigger();
    ui().errorwithbeep1->trigger();
    ui().ComboBox2->setCurrentIndex(4);
    EXPECT_EQ(main().projectKeys().lines(), QStringList({"comx=2", "comxerror=0", "baudrate=4"}));
}

namespace {

// Registered as the handler for file URLs so a help request is recorded here instead of starting a
// viewer.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

TEST_F(Mainform, HelpOpensTheManualInTheStartFolderElseFallsBack) {
    // The test program lies in the build folder, so the source tree's manual
    // is the last place; an empty program folder leaves none at all.
    const QString inStart = startFolder() + QStringLiteral("Zorl_documentation.pdf");
    // Path of the manual in the source tree, supplied by the build.
    const QString inSource = QStringLiteral(ZORL_TEST_SOURCE_MANUAL);
    QTemporaryDir elsewhere;
    struct Case {
        const char* what;
        bool manualInStart;
        QString programFolder;       // empty: the test program's own
        QString opened;              // empty: a message instead
        const char* viewer = "open"; // the handler's slot; a missing one fails the open
    };
    const Case cases[] = {
        {"start folder", true, {}, inStart},
        {"source tree, run from the build folder", false, {}, inSource},
        {"nowhere", false, elsewhere.path(), {}},
        {"no viewer", true, {}, {}, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manual is removed at the start of every case so its presence in the start folder
        // depends only on manualInStart.
        QFile::remove(inStart);
        if (c.manualInStart) {
            QFile f(inStart);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // An empty folder keeps the test program's own folder, from which the source tree's manual
        // is reachable.
        main().setProgramFolder(c.programFolder);
        dialogs->clear();
        UrlCatcher catcher;
        // For the "no viewer" case the slot name "missing" does not exist on UrlCatcher, so
        // opening the URL fails and the form must fall back to a message.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, c.viewer);
        ui().kestrohelp1->trigger();
        // Unset right after the trigger so later cases and tests never reach a catcher that has
        // gone out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Manual found but no viewer: the message gives its path in the start folder.
        if (c.manualInStart && c.opened.isEmpty()) {
            EXPECT_EQ(
                dialogs->texts(),
                QStringList{QStringLiteral("No program to show the documentation was found. It is "
                                           "here:\n") +
                            inStart});
        } else if (c.opened.isEmpty()) {
            // No manual anywhere: nothing is opened, and one message lists the places that were
            // searched.
            EXPECT_TRUE(catcher.urls.isEmpty());
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->lastText().contains(inStart)) << dialogs->lastText().toStdString();
            EXPECT_TRUE(dialogs->lastText().contains(
                QStringLiteral("/share/doc/zorl-mon/Zorl_documentation.pdf")));
        } else {
            // A successful open shows no message and opens exactly one local file, the expected
            // manual.
            EXPECT_TRUE(dialogs->texts().isEmpty());
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls.first().toLocalFile(), c.opened);
        }
    }
    // Leaves the start folder without the test manual for the other tests.
    QFile::remove(inStart);
}

#include "mainform_window_test.moc"
