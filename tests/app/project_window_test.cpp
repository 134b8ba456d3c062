/*
 * Tests how the main window handles projects: opening one through the file dialog or the recent
 * entry, recreating working windows from complist.txt, saving on close, closing, making a new
 * project and the Window menu. Tests write project files into the fixture's folder with
 * writeProject or writeFile, drive main() and check combo boxes, status bar panels, menu actions,
 * registry windows and exact file bytes. section builds one stored window section, while
 * entryNames and windowNames list the Fenster1 menu and the registry in order. Some tests recreate
 * ProgramForms after writing the settings, so that start-up reads the recent project as a fresh
 * run would.
 */
#include "appfixture.h"

#include "app/connectionmonitor.h"
#include "app/projectfiles.h"
#include "app/statusbar.h"
#include "app/windowregistry.h"
#include "catalogs/tspezvarlistform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/tzuvarlistform.h"
#include "common/stringgrid.h"
#include "values/tanzeigeform.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A "#name;title" header followed by place 30,40 and size 250x120, with the visible flag chosen by
// the caller.
QStringList section(const char* header, bool visible = true) {
    return {QString::fromUtf8(header),
            "left=30",
            "top=40",
            "height=120",
            "width=250",
            visible ? "visible=true" : "visible=false"};
}

class Project : public ::testing::Test, public AppFixture {
  protected:
    const MainformUi& ui() { return main().ui(); }
    // Each entry as objectName:text, so both the menu object name and the shown caption are
    // checked.
    QStringList entryNames() {
        QStringList names;
        for (QAction* a : ui().Fenster1->actions())
            names << a->objectName() + u':' + a->text();
        return names;
    }
    QStringList windowNames() {
        QStringList names;
        for (WorkingWindow* w : main().registry().windows())
            names << w->widget()->objectName();
        return names;
    }
    // Writes the "filename" value that the recent-project tests expect start-up to read.
    void setRecent(const QString& fileName) {
        QSettings(QStringLiteral("Tovi"), QStringLiteral("zorl_mon"))
            .setValue("filename", fileName);
    }
};

} // namespace

TEST_F(Project, OpenAppliesKeysAndDisablesReopening) {
    // comx=3 picks com4 and baudrate=5 picks 115200, while "other=kept" has no meaning to the
    // window. The variables keep their comma decimals.
    writeProject({"comx=3", "baudrate=5", "spezfuncname=regs.txt", "focus=anzeige1", "other=kept"},
                 {"anzform=1", "eingabeform=1", "grafikform=1"}, {"speed=2,5", "current=0,1"});
    openProject();

    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("com4"));
    EXPECT_EQ(ui().ComboBox2->currentText(), QStringLiteral("115200"));
    EXPECT_TRUE(ui().errorwithoutbeep1->isChecked()) << "no comxerror: without beep";
    EXPECT_FALSE(ui().errorwithbeep1->isChecked());
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("regs.txt"));
    EXPECT_EQ(main().focusWindowName(), QStringLiteral("anzeige1"));
    EXPECT_FALSE(main().projectModified()) << "selecting while opening is no change";

    EXPECT_EQ(main().projectFolder(), projectFolder());
    EXPECT_EQ(ui().recentproject1->text(), QStringLiteral("Recent project - ") + projectFolder());
    EXPECT_EQ(ProjectFiles::recentFileName(), projectFolder() + QStringLiteral("zorl_mon.prj"));
    EXPECT_FALSE(main().ui().StatusBar1->panelText(3).isEmpty());
    EXPECT_TRUE(ui().Button1->isEnabled());
    // After a successful open both open entries are disabled, so the same run cannot open a second
    // project.
    EXPECT_FALSE(ui().openproject1->isEnabled());
    EXPECT_FALSE(ui().recentproject1->isEnabled());
    // cell takes column, then row: speed sits in column 2 of row 1, and current's value in column
    // 3 of row 2.
    EXPECT_EQ(forms->varlistform().grid()->cell(2, 1), QStringLiteral("speed"));
    EXPECT_EQ(forms->varlistform().grid()->cell(3, 2), QStringLiteral("0,1"));
}

TEST_F(Project, ShortensTheFolderToThePanel) {
    const QString deep =
        projectFolder() + QStringLiteral("a-rather-long-folder-name/another-long-folder-name/"
                                         "and-one-more-folder-name-to-overflow/demo");
    ASSERT_TRUE(QDir().mkpath(deep));
    writeFile(deep + QStringLiteral("/zorl_mon.prj"), {"comx=0"});
    writeFile(deep + QStringLiteral("/complist.txt"), {"anzform=1"});
    dialogs->answerOpenFile(deep + QStringLiteral("/zorl_mon.prj"));
    main().openproject1Click();
    const QString shown = ui().StatusBar1->panelText(3);
    // A deep path is cut to a "/.../" prefix that keeps the last folder, here "/demo/".
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/.../"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/demo/"))) << shown.toStdString();
}

TEST_F(Project, RecreatesWindowsLockedAndShownWithCounters) {
    useFakeWindows();
    // Stored as invisible; the test expects the window shown all the same.
    QStringList complist = section("#anzeige1;speeds", /*visible=*/false);
    complist << section("#eingabe3;setpoints");
    // These three keys become the registry's counters for display, parameter and graphic windows.
    complist << "anzform=2"
             << "eingabeform=4"
             << "grafikform=1";
    writeProject({"comx=0"}, complist);
    openProject();

    EXPECT_EQ(windowNames(), QStringList({"anzeige1", "eingabe3"}));
    EXPECT_EQ(entryNames(), QStringList({"menuanzeige1:speeds", "menueingabe3:setpoints"}));
    // The lookup by "ANZEIGE1" finds anzeige1, so window names match without regard to case.
    WorkingWindow* w = main().registry().find(QStringLiteral("ANZEIGE1"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->locked());
    EXPECT_TRUE(w->widget()->isVisible()) << "stored invisible, shown all the same";
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("speeds"));
    EXPECT_EQ(w->windowFolder(), projectFolder());
    EXPECT_EQ(w->widget()->pos(), QPoint(30, 40));
    EXPECT_EQ(w->widget()->size(), QSize(250, 120));
    EXPECT_EQ(main().registry().counter(WindowKind::Display), 2);
    EXPECT_EQ(main().registry().counter(WindowKind::Parameter), 4);
    EXPECT_EQ(main().registry().counter(WindowKind::Graphic), 1);
    // Opening with windows counts as a change, unlike the window-less open in the first test.
    EXPECT_TRUE(main().projectModified());

    // The next added display window takes the counter's number.
    main().Anzeigefensterhinzufgen1Click();
    EXPECT_EQ(windowNames().last(), QStringLiteral("anzeige2"));
    EXPECT_EQ(entryNames().last(), QStringLiteral("menuanzeige2:display window2"));
    EXPECT_EQ(main().registry().counter(WindowKind::Display), 3);
}

TEST_F(Project, RefusesBadAndDuplicateWindowSections) {
    useFakeWindows();
    QStringList complist;
    // Refused: an upper-case repeat of anzeige1, a header with no ';' and two names with path
    // parts. Only anzeige1, grafik1 and eingabe2 are kept, in file order.
    complist << section("#anzeige1;first") << section("#ANZEIGE1;same name again")
             << section("#anzeige2 without separator") << section("#../anzeige3;escape")
             << section("#anzeige4/../../x;escape") << section("#grafik1;graphic")
             << section("#eingabe2;second");
    complist << "anzform=5"
             << "eingabeform=3"
             << "grafikform=2";
    writeProject({}, complist);
    openProject();
    EXPECT_EQ(windowNames(), QStringList({"anzeige1", "grafik1", "eingabe2"}));
    EXPECT_EQ(entryNames(),
              QStringList({"menuanzeige1:first", "menugrafik1:graphic", "menueingabe2:second"}));
    QDir folder(projectFolder());
    // No subfolder appears, so the names with ".." created no directory.
    EXPECT_EQ(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Project, MissingWindowListIsReportedAndOpeningStaysPossible) {
    // Without a window list the keys still apply and the folder is taken, but the open entries
    // stay enabled, so opening can be tried again.
    writeProject({"comx=2"}, {}, {"speed=1"});
    openProject();
    EXPECT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("com3")) << "keys are applied";
    EXPECT_EQ(main().projectFolder(), projectFolder());
    EXPECT_TRUE(ui().Button1->isEnabled());
    EXPECT_TRUE(ui().openproject1->isEnabled());
    EXPECT_TRUE(ui().recentproject1->isEnabled());
    EXPECT_TRUE(forms->varlistform().grid()->cell(2, 1).isEmpty()) << "variable list not loaded";
}

TEST_F(Project, UnreadableProjectFileLeavesKeysEmpty) {
    // No project files exist, so reading fails with one dialog. The recent file name is updated
    // all the same, while Button1 stays off.
    dialogs->answerOpenFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
    main().openproject1Click();
    EXPECT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(main().projectKeys().isEmpty());
    EXPECT_EQ(ProjectFiles::recentFileName(), projectFolder() + QStringLiteral("zorl_mon.prj"));
    EXPECT_FALSE(ui().Button1->isEnabled());
    EXPECT_TRUE(ui().openproject1->isEnabled());
}

TEST_F(Project, OpenProjectStartsInTheLastProjectsFolderElseTheStartFolder) {
    struct Case {
        QString recent;
        QString folder;
    };
    // No recent name leads to the start folder, an existing project to its own folder, and a
    // project in a folder that is gone back to the start folder.
    const Case cases[] = {
        {QString(), startFolder()},
        {projectFolder() + QStringLiteral("zorl_mon.prj"), projectFolder()},
        {QStringLiteral("/kestro-gone/zorl_mon.prj"), startFolder()},
    };
    for (const Case& c : cases) {
        setRecent(c.recent);
        dialogs->clear();
        // No answer is queued, so the dialog is cancelled; only its start folder and proposed name
        // are checked.
        main().openproject1Click(); // cancelled
        ASSERT_EQ(dialogs->shown().size(), 1) << c.recent.toStdString();
        EXPECT_EQ(dialogs->shown().first().initialFolder, c.folder) << c.recent.toStdString();
        EXPECT_EQ(dialogs->shown().first().proposedName, QStringLiteral("zorl_mon.prj"));
    }
}

TEST_F(Project, RecentProjectOpensTheRegistryProject) {
    // The register file starts with a group line; "rega" later finds REGA=10, so register names
    // match without regard to case.
    writeFile(projectFolder() + "regs.txt", {"#Group=", "REGA=10"});
    writeProject({"comxerror=0", "spezfuncname=regs.txt"}, {"anzform=1"}, {"x=1"});
    setRecent(projectFolder() + QStringLiteral("zorl_mon.prj"));
    // New forms make start-up run again and read the recent entry written above.
    forms.reset();
    forms = std::make_unique<ProgramForms>();
    main().show();
    EXPECT_EQ(ui().recentproject1->text(), QStringLiteral("Recent project - ") + projectFolder());
    EXPECT_TRUE(ui().recentproject1->isEnabled());

    main().recentproject1Click();
    // comxerror=0 checks "Error with beep".
    EXPECT_TRUE(ui().errorwithbeep1->isChecked());
    EXPECT_EQ(forms->spezvarlistform().lookup(QStringLiteral("rega")), QStringLiteral("10"));
    EXPECT_EQ(forms->varlistform().grid()->cell(2, 1), QStringLiteral("x"));
    EXPECT_TRUE(ui().Button1->isEnabled());
    EXPECT_FALSE(ui().recentproject1->isEnabled());
}

TEST_F(Project, ClosingWithoutOpenedProjectWritesNothing) {
    // The files are written but never opened, although they are the recent project.
    writeProject({"comx=0"}, {"anzform=7"});
    setRecent(projectFolder() + QStringLiteral("zorl_mon.prj"));
    forms.reset();
    forms = std::make_unique<ProgramForms>();
    main().show();
    const QByteArray prj = fileBytes(projectFolder() + "zorl_mon.prj");
    const QByteArray complist = fileBytes(projectFolder() + "complist.txt");

    ui().ComboBox1->setCurrentIndex(2);
    ui().errorwithbeep1->trigger();
    EXPECT_TRUE(main().projectModified());
    // Only the two changed keys are present: port index 2 as comx=2, and the beep choice as
    // comxerror=0.
    EXPECT_EQ(main().projectKeys().lines(), QStringList({"comx=2", "comxerror=0"}));
    main().close();
    // Closing without an opened project must leave both files byte for byte as they were.
    EXPECT_EQ(fileBytes(projectFolder() + "zorl_mon.prj"), prj);
    EXPECT_EQ(fileBytes(projectFolder() + "complist.txt"), complist);
}

TEST_F(Project, FirstStartWithChangesWritesNothingIntoTheRoot) {
    // Without these preconditions the checks after close would prove nothing.
    ASSERT_FALSE(QFileInfo::exists("/zorl_mon.prj"));
    ASSERT_FALSE(QFileInfo::exists("/complist.txt"));
    // At first start the project folder is the root, so any save there would land in "/".
    EXPECT_EQ(main().projectFolder(), QStringLiteral("/"));
    ui().ComboBox2->setCurrentIndex(1);
    EXPECT_TRUE(main().projectModified());
    main().close();
    EXPECT_FALSE(QFileInfo::exists("/zorl_mon.prj"));
    EXPECT_FALSE(QFileInfo::exists("/complist.txt"));
}

TEST_F(Project, EndingTheProgramSavesKeysAndWindows) {
    useFakeWindows();
    QStringList complist = section("#anzeige1;speeds");
    complist << section("#eingabe1;setpoints") << "anzform=2"
             << "eingabeform=2"
             << "grafikform=1";
    writeProject({"other=1", "comx=0"}, complist);
    openProject();
    // Hiding eingabe1 is what makes its section store visible=false.
    main().registry().find("eingabe1")->widget()->hide();
    // Index 3 is stored as baudrate=3, added after the keys already present.
    ui().ComboBox2->setCurrentIndex(3);
    main().close();

    // Lines end in CR LF, and the unknown key "other" keeps its place.
    EXPECT_EQ(fileBytes(projectFolder() + "zorl_mon.prj"),
              QByteArray("other=1\r\ncomx=0\r\nbaudrate=3\r\n"));
    EXPECT_EQ(
        fileBytes(projectFolder() + "complist.txt"),
        QByteArray(
            "#anzeige1;speeds\r\nleft=30\r\ntop=40\r\nheight=120\r\nwidth=250\r\nvisible=true\r\n"
            "#eingabe1;setpoints\r\nleft=30\r\ntop=40\r\nheight=120\r\nwidth=250\r\nvisible="
            "false\r\n"
            "anzform=2\r\neingabeform=2\r\ngrafikform=1\r\n"));
    // Each window stores its contents; the fake writes its title into anzeige1.txt.
    EXPECT_EQ(FakeWindow::calls(), QStringList({"store anzeige1", "store eingabe1"}));
    EXPECT_EQ(fileBytes(projectFolder() + "anzeige1.txt"), QByteArray("speeds\r\n"));
}

TEST_F(Project, CloseAllEndsTheRunWhateverTheOtherWindowsSay) {
    QStringList complist = section("#anzeige1;speeds");
    complist << section("#eingabe1;setpoints") << "anzform=2"
             << "eingabeform=2"
             << "grafikform=1";
    writeProject({"comx=0"}, complist);
    openProject();
    // An open, changed additional variable list is not saved when the run ends.
    Tzuvarlistform& zuvarlist = forms->zuvarlistform();
    main().showZuvarlist();
    ASSERT_TRUE(zuvarlist.isVisible());
    // keyFilter must accept 'x' first, as if it were typed, before the cell is set.
    ASSERT_TRUE(zuvarlist.grid()->keyFilter(3, 1, u'x'));
    zuvarlist.grid()->setCell(3, 1, QStringLiteral("x"));
    ASSERT_TRUE(zuvarlist.modified());
    // A folder in the place of a window's contents file: that window cannot store.
    QFile::remove(projectFolder() + "anzeige1.txt");
    // A folder takes the place of anzeige1.txt, so storing that window fails; exactly one dialog
    // is expected for it.
    ASSERT_TRUE(QDir().mkpath(projectFolder() + "anzeige1.txt"));

    // Beenden1 fires once run() has started its event loop. The watchdog exits with 99 after five
    // seconds, so a run that never ends fails instead of hanging.
    QTimer::singleShot(0, &main(), [this] { ui().Beenden1->trigger(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    EXPECT_EQ(forms->run(), 0) << "the run did not end with the main window";

    // The changed additional list is dropped, not saved.
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + "zuvarlist.txt"));
    EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(u'|').toStdString();
    // Every other store of the ending was made.
    EXPECT_TRUE(fileBytes(projectFolder() + "zorl_mon.prj").startsWith("comx=0\r\n"));
    EXPECT_TRUE(fileBytes(projectFolder() + "complist.txt").startsWith("#anzeige1;speeds\r\n"));
    EXPECT_TRUE(QFileInfo(projectFolder() + "eingabe1.txt").isFile());
}

TEST_F(Project, CloseProjectSavesClosesAndForgets) {
    useFakeWindows();
    writeFile(projectFolder() + "regs.txt", {"REGA=10"});
    QStringList complist = section("#anzeige1;speeds");
    complist << "anzform=2"
             << "eingabeform=1"
             << "grafikform=1";
    writeProject({"comx=0", "spezfuncname=regs.txt"}, complist);
    setController(0x0001, {0x0010});
    openProject();
    // "Open sio" and one connect tick, so closing the project also has an open port to close.
    main().Button1Click(), settle();
    main().Timer1Timer(), settle();

    main().closeproject1Click();
    EXPECT_EQ(FakeWindow::calls().last(), QStringLiteral("store anzeige1"));
    EXPECT_TRUE(QFileInfo::exists(projectFolder() + "anzeige1.txt"));
    EXPECT_FALSE(main().projectModified());
    EXPECT_FALSE(main().portOpen());
    EXPECT_EQ(panel(0), QStringLiteral("connect: no"));
    EXPECT_TRUE(windowNames().isEmpty());
    EXPECT_TRUE(ui().Fenster1->actions().isEmpty());
    EXPECT_TRUE(main().findChildren<QAction*>(QStringLiteral("menuanzeige1")).isEmpty());
    EXPECT_TRUE(panel(3).isEmpty());
    // The register list still answers for REGA after the project is closed.
    EXPECT_EQ(forms->spezvarlistform().lookup(QStringLiteral("REGA")), QStringLiteral("10"));
    for (QPushButton* b : {ui().Button1, ui().Button2, ui().Button5, ui().Button6})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(ui().openproject1->isEnabled());
    EXPECT_TRUE(ui().recentproject1->isEnabled());
    EXPECT_EQ(main().registry().counter(WindowKind::Display), 2) << "counters keep their values";

    // The closed project's files stay as they were saved.
    const QByteArray saved = fileBytes(projectFolder() + "complist.txt");
    // After closing, a port change and ending the program must not rewrite the closed project's
    // complist.txt.
    ui().ComboBox1->setCurrentIndex(4);
    main().close();
    EXPECT_EQ(fileBytes(projectFolder() + "complist.txt"), saved);
}

TEST_F(Project, NewProjectAsksBeforeOverwriting) {
    writeProject({"comx=5"}, {"anzform=3"}, {"v=1"});
    const QString typed = projectFolder() + QStringLiteral("other-name.prj");

    // The yes/no question is answered no: the old file keeps "comx=5" and Button1 stays off.
    dialogs->answerSaveFile(typed);
    dialogs->answerYesNo(false);
    main().newProject1Click();
    EXPECT_EQ(dialogs->texts().last(),
              QStringLiteral("Do you want to delete or overwrite the current project?"));
    EXPECT_EQ(fileBytes(projectFolder() + "zorl_mon.prj"), QByteArray("comx=5\r\n"));
    EXPECT_FALSE(ui().Button1->isEnabled());

    // Answered yes: zorl_mon.prj in the typed name's folder is emptied to one CR LF, and the typed
    // file itself is never made.
    dialogs->answerSaveFile(typed);
    dialogs->answerYesNo(true);
    main().newProject1Click();
    // complist.txt keeps its bytes, and the recent name becomes the typed file name.
    EXPECT_EQ(fileBytes(projectFolder() + "zorl_mon.prj"), QByteArray("\r\n"));
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_EQ(fileBytes(projectFolder() + "complist.txt"), QByteArray("anzform=3\r\n"));
    EXPECT_EQ(ProjectFiles::recentFileName(), typed);
    EXPECT_EQ(main().projectFolder(), projectFolder());
    EXPECT_TRUE(ui().Button1->isEnabled());
    // After a new project the panel shows the whole folder, not the shortened form.
    EXPECT_EQ(panel(3), projectFolder()) << "overwritten: the full folder";
}

TEST_F(Project, WindowMenuShowsWindowsByEntry) {
    useFakeWindows();
    QStringList complist = section("#anzeige4;speeds");
    complist << section("#anzeige2;pressures") << "anzform=5"
             << "eingabeform=1"
             << "grafikform=1";
    writeProject({}, complist);
    openProject();
    WorkingWindow* w = main().registry().find("anzeige4");
    WorkingWindow* other = main().registry().find("anzeige2");
    ASSERT_TRUE(w && other);
    w->widget()->hide();
    other->widget()->hide();
    // The first entry belongs to anzeige4, so menu order follows the file's sections, not the
    // window numbers.
    QAction* entry = ui().Fenster1->actions().value(0);
    ASSERT_TRUE(entry && entry->text() == QStringLiteral("speeds"));
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_TRUE(w->widget()->isVisible());

    // Title change and removal follow the caption.
    main().renameWindowEntries(QStringLiteral("speeds"), QStringLiteral("fast & slow"));
    // '&' is doubled in the entry, so Qt does not read the title as a keyboard shortcut.
    EXPECT_EQ(entry->text(), QStringLiteral("fast && slow")) << "no hot key from the title";
    // Deleting the widget takes the window out of the registry; its old entry then triggers
    // nothing.
    delete w->widget();
    entry->trigger(); // its window is gone: nothing happens, to no other window either
    EXPECT_FALSE(other->widget()->isVisible());
    EXPECT_EQ(windowNames(), QStringList({"anzeige2"}));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // Removal is by caption as given, with the single '&'.
    main().removeWindowEntry(QStringLiteral("fast & slow"));
    EXPECT_EQ(ui().Fenster1->actions().size(), 1);
    EXPECT_EQ(ui().Fenster1->actions().value(0)->text(), QStringLiteral("pressures"));
}

TEST_F(Project, ChooseFileKeepsOneKeyLine) {
    // Two answers are queued, one per click; the second replaces the key line instead of adding
    // one, and the third click finds no answer and counts as cancelled.
    dialogs->answerOpenFile(QStringLiteral("/elsewhere/regs-a.txt"));
    dialogs->answerOpenFile(QStringLiteral("/elsewhere/regs-b.txt"));
    main().Button3Click();
    main().Button3Click();
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("regs-b.txt"));
    EXPECT_EQ(main().projectKeys().lines(), QStringList({"spezfuncname=regs-b.txt"}));
    EXPECT_TRUE(main().projectModified());
    main().Button3Click(); // cancelled
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("regs-b.txt"));
}

TEST_F(Project, RecentProjectInFolderWithAmpersand) {
    const QString folder = projectFolder() + QStringLiteral("pumps & fans/");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "zorl_mon.prj", {"comx=1"});
    writeFile(folder + "complist.txt", {"anzform=1"});
    setRecent(folder + QStringLiteral("zorl_mon.prj"));
    forms.reset();
    forms = std::make_unique<ProgramForms>();
    main().show();
    // The menu text doubles '&', but opening must use the real folder with a single '&'.
    EXPECT_EQ(ui().recentproject1->text(), QStringLiteral("Recent project - ") + projectFolder() +
                                               QStringLiteral("pumps && fans/"));
    main().recentproject1Click();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->lastText().toStdString();
    EXPECT_EQ(main().projectFolder(), folder);
    // comx=1 selects com2.
    EXPECT_EQ(ui().ComboBox1->currentText(), QStringLiteral("com2"));
}

TEST_F(Project, AddingRefusesANameAlreadyTaken) {
    useFakeWindows();
    // The counter is 2 and anzeige2 exists already, so the name the next window would get is
    // taken; adding creates nothing and leaves the counter at 2.
    QStringList complist = section("#anzeige2;second");
    complist << "anzform=2"
             << "eingabeform=1"
             << "grafikform=1";
    writeProject({}, complist);
    openProject();
    main().Anzeigefensterhinzufgen1Click();
    EXPECT_EQ(windowNames(), QStringList({"anzeige2"}));
    EXPECT_EQ(main().registry().counter(WindowKind::Display), 2);
    EXPECT_EQ(ui().Fenster1->actions().size(), 1);
}

// "Open project" must leave the windows able to find the special function
// registers at the first connection, as "Recent project" does, without the
// register list's window ever being shown. A name that no list knows is
// marked at its row.
TEST_F(Project, OpenProjectResolvesRegisterRowsAndMarksUnknownNames) {
    // Two addresses for the catalog, and word 0x0200 in the controller holds 1234 for the poll to
    // read.
    setController(0x2A51, {0x0010, 0x0012});
    sim->withController([](ctrlsim::Controller& c) { c.setWord(0x0200, 1234); });
    // The register file maps P1OUT to "200".
    writeFile(projectFolder() + "regs.txt", {"#Ports=", "P1OUT=200"});
    QStringList complist = section("#anzeige1;registers");
    complist << "anzform=2"
             << "eingabeform=1"
             << "grafikform=1";
    writeProject({"comx=0", "baudrate=5", "spezfuncname=regs.txt"}, complist, {"a=1", "b=2"});
    openProject();
    WorkingWindow* window = main().registry().find(QStringLiteral("anzeige1"));
    ASSERT_NE(window, nullptr);
    StringGrid* grid = static_cast<Tanzeigeform*>(window->widget())->grid();
    // Four rows: row 1 names the register P1OUT, row 2 the variable b and row 3 a name nobody
    // knows.
    grid->setRowCount(4);
    grid->setCell(1, 1, QStringLiteral("P1OUT"));
    grid->setCell(3, 1, QStringLiteral("D"));
    grid->setCell(1, 2, QStringLiteral("b"));
    grid->setCell(1, 3, QStringLiteral("nosuch"));
    ASSERT_FALSE(forms->spezvarlistform().isVisible());

    // Open, then up to five connect ticks, then one poll.
    main().Button1Click(), settle();
    for (int attempt = 0; attempt < 5 && main().monitor().connectPending(); ++attempt)
        main().Timer1Timer(), settle();
    ASSERT_FALSE(main().monitor().connectPending());
    main().Timer2Timer(), settle();

    struct Row {
        int row;
        const char* address;
        const char* note;
    };
    // P1OUT gets its address "200" as the file gives it, b gets its catalog address "00012", and
    // nosuch gets no address but a note.
    for (const Row& r : {Row{1, "200", ""}, Row{2, "00012", ""}, Row{3, "", "unknown variable"}}) {
        EXPECT_EQ(grid->cell(0, r.row), QString::fromUtf8(r.address)) << r.row;
        EXPECT_EQ(grid->cellNote(1, r.row), QString::fromUtf8(r.note)) << r.row;
    }
    // The poll put 1234 from 0x0200 into row 1; trimmed, since the value may carry padding.
    EXPECT_EQ(grid->cell(2, 1).trimmed(), QStringLiteral("1234"));

    // Once the name is put right, the next connection takes the mark away.
    grid->setCell(1, 3, QStringLiteral("a"));
    // The note goes the moment the name is edited, before any new connection.
    EXPECT_EQ(grid->cellNote(1, 3), QString());
    grid->setCell(1, 2, QStringLiteral("gone"));
    main().Button2Click(), settle();
    main().Button1Click(), settle();
    for (int attempt = 0; attempt < 5 && main().monitor().connectPending(); ++attempt)
        main().Timer1Timer(), settle();
    // The next connection marks the now unknown "gone" and leaves row 3 unmarked.
    EXPECT_EQ(grid->cellNote(1, 2), QStringLiteral("unknown variable"));
    EXPECT_EQ(grid->cellNote(1, 3), QString());
}

TEST_F(Project, RoundTripBringsValueWindowsBackWithCellsWidthsAndPlaces) {
    QStringList complist = section("#anzeige1;speeds");
    complist << section("#eingabe1;setpoints") << "anzform=2"
             << "eingabeform=2"
             << "grafikform=1";
    writeProject({"comx=0"}, complist);
    openProject();

    // Gives the named window's grid, or nullptr after a recorded failure, so the ASSERT that
    // follows can stop the test.
    auto gridOf = [this](const char* name) {
        WorkingWindow* w = main().registry().find(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? static_cast<Tanzeigeform*>(w->widget())->grid() : nullptr;
    };
    StringGrid* display = gridOf("anzeige1");
    StringGrid* parameter = gridOf("eingabe1");
    ASSERT_TRUE(display && parameter);
    // Thirteen rows with text in the last one, plus a wider column 5, test that size and width
    // survive the round trip.
    display->setRowCount(13);
    display->setCell(1, 12, QStringLiteral("n_ist[2].low"));
    display->setCell(5, 12, QStringLiteral("a comment with blanks"));
    display->setColWidth(5, 140);
    parameter->setCell(3, 2, QStringLiteral("0,5"));
    parameter->setCell(4, 2, QStringLiteral("Y"));
    QWidget* displayWindow = display->window();
    displayWindow->move(111, 122);
    displayWindow->resize(500, 310);
    parameter->window()->hide();
    // Closing saves; new forms then reopen the project through the recent entry, as a new run
    // would.
    main().close();

    forms.reset();
    forms = std::make_unique<ProgramForms>();
    main().show();
    main().recentproject1Click();

    display = gridOf("anzeige1");
    parameter = gridOf("eingabe1");
    ASSERT_TRUE(display && parameter);
    EXPECT_EQ(display->rowCount(), 13);
    EXPECT_EQ(display->cell(1, 12), QStringLiteral("n_ist[2].low"));
    EXPECT_EQ(display->cell(5, 12), QStringLiteral("a comment with blanks"));
    EXPECT_EQ(display->colWidth(5), 140);
    // The parameter window comes back with nine columns.
    EXPECT_EQ(parameter->colCount(), 9);
    EXPECT_EQ(parameter->cell(3, 2), QStringLiteral("0,5"));
    EXPECT_EQ(parameter->cell(4, 2), QStringLiteral("Y"));
    EXPECT_EQ(display->window()->pos(), QPoint(111, 122));
    EXPECT_EQ(display->window()->size(), QSize(500, 310));
    // Stored as hidden, shown again when the project opens.
    EXPECT_TRUE(parameter->window()->isVisible());
    EXPECT_EQ(display->window()->windowTitle(), QStringLiteral("speeds"));
}
