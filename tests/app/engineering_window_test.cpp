// The program with and without --engineering: which entries it enables, and
// a project built from an empty folder that comes back as it was stored.

#include "appfixture.h"

#include "app/windowregistry.h"
#include "catalogs/tspezvarlistform.h"
#include "catalogs/ttitelform.h"
#include "catalogs/tvarlistform.h"
#include "catalogs/valuelisteditor.h"
#include "common/dragsource.h"
#include "common/stringgrid.h"
#include "graphs/tgrafikform.h"
#include "graphs/tgrafikinitform.h"
#include "trend/ttrendform.h"
#include "values/representation.h"
#include "values/tanzeigeform.h"
#include "values/teingabeform.h"
#include "values/tunitsform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

// The seven entries that only engineering mode lets the user choose.
QList<QObject*> sevenOf(const MainformUi& ui) {
    // A mix of actions and one button; enabled() reads either.
    return {ui.newProject1,
            ui.closeproject1,
            ui.Anzeigefensterhinzufgen1,
            ui.Parameterfensterhinzufgen1,
            ui.Grafikfensterhinzufgen1,
            ui.Trendfensterhinzufgen1,
            ui.variablen1,
            ui.Button3};
}

// "New project", "Open project", "Close project", "Recent project".
QList<QObject*> projectEntriesOf(const MainformUi& ui) {
    return {ui.newProject1, ui.openproject1, ui.closeproject1, ui.recentproject1};
}

// Actions report their own enabled state; every other object passed here is treated as a widget.
bool enabled(QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isEnabled();
    return static_cast<QWidget*>(o)->isEnabled();
}

// The order of the input list is kept, so expected name lists must follow the same order.
QStringList enabledNames(const QList<QObject*>& objects) {
    QStringList names;
    for (QObject* o : objects) {
        if (enabled(o))
            names << o->objectName();
    }
    return names;
}

// Looked up by object name in this order, so orders.mid(0, 2) in a test drops the last one.
QList<QObject*> orderEntries(Tvarlistform& varlist) {
    QList<QObject*> list;
    for (const char* name : {"nachvarlistordnen1", "alphabetischordnen1", "nachAdressenordnen1"})
        list << varlist.findChild<QAction*>(QString::fromLatin1(name));
    return list;
}

// Sends enter, move and drop straight to the target in the order a real drag produces them. All
// three events share one MIME payload owned here, because the events only borrow it. Returns
// whether the target accepted the drop.
bool dropOn(QWidget* target, const QPoint& pos, const DragSource& source) {
    std::unique_ptr<QMimeData> mime(toMime(source));
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Drops at the centre of the cell's visual rect on the viewport, where the item view receives drag
// events. The model index takes row before column, while this helper takes column first.
bool dropAt(StringGrid* target, int col, int row, const DragSource& source) {
    return dropOn(target->viewport(), target->visualRect(target->model()->index(row, col)).center(),
                  source);
}

class Program : public AppFixture {
  public:
    explicit Program(bool engineering) : AppFixture(engineering) {}

    const MainformUi& ui() { return main().ui(); }
    ConnectionMonitor& monitor() { return main().monitor(); }

    // One connect phase and one poll; a missed byte on a loaded machine is
    // retried as the monitor itself would.
    void connectAndPoll() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The comma operator runs the timer slot, then waits for its line results to be shown.
            main().Timer1Timer(), settle();
            if (monitor().timer2()->isActive() && panel(0) == QStringLiteral("connect: yes"))
                break;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            main().Timer2Timer(), settle();
            if (!monitor().timer1()->isActive())
                return;
            main().Timer1Timer(), settle();
        }
    }
    // Button1 starts the connection. The connect timer is stopped so that only connectAndPoll
    // drives the phases, and the poll timer is stopped afterwards so no poll runs during later
    // event processing.
    void openSio() {
        main().Button1Click(), settle();
        // The test drives the phases itself.
        monitor().timer1()->stop();
        connectAndPoll();
        monitor().timer2()->stop();
    }
    // Null when no window has this name or it is not a graphic window.
    Tgrafikform* graphicWindow(const char* name) {
        WorkingWindow* w = main().registry().find(QString::fromLatin1(name));
        return w ? qobject_cast<Tgrafikform*>(w->widget()) : nullptr;
    }
    // Unchecked cast: the caller must pass the name of a value window.
    Tanzeigeform* valueWindow(const char* name) {
        WorkingWindow* w = main().registry().find(QString::fromLatin1(name));
        return w ? static_cast<Tanzeigeform*>(w->widget()) : nullptr;
    }
    // Replaces the forms with new ones in the given mode, hooks the beeper again and opens the
    // recent project. The simulator, dialogs and temporary folders stay. Callers close the main
    // window first so that the project is stored before the reopen.
    void reopen(bool engineering) {
        forms.reset();
        forms = std::make_unique<ProgramForms>(engineering);
        main().setBeeper([this] { ++beeps; });
        main().show();
        main().recentproject1Click();
    }
    // Every file of the project folder by name.
    std::map<QString, QByteArray> files() {
        std::map<QString, QByteArray> all;
        for (const QString& name : QDir(projectFolder()).entryList(QDir::Files))
            all[name] = fileBytes(projectFolder() + name);
        return all;
    }
};

// The gtest base comes first so it is built before the program; the mode is fixed per fixture.
class Operator : public ::testing::Test, public Program {
  protected:
    Operator() : Program(false) {}
};

class Engineering : public ::testing::Test, public Program {
  protected:
    Engineering() : Program(true) {}
};

} // namespace

// The operations run in sequence, each on the state the previous one left. After each, no
// engineering-only entry and no order entry may be enabled, and the title must stay the operator
// title.
TEST_F(Operator, SevenEntriesStayDisabledWhateverHappens) {
    setController(0x0101, {0x0100, 0x0102});
    writeProject({"comx=0"}, {"anzform=1", "eingabeform=1", "grafikform=1"}, {"a=1", "b=2"});
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"start", [] {}},
        {"open project", [this] { openProject(); }},
        {"open sio", [this] { openSio(); }},
        {"close sio", [this] { main().Button2Click(), settle(); }},
        {"close project", [this] { main().closeproject1Click(); }},
        {"recent project", [this] { main().recentproject1Click(); }},
        {"close project again", [this] { main().closeproject1Click(); }},
        {"new project",
         [this] {
             // The folder already holds a project, so a yes is queued for the question that making
             // a new project asks there.
             dialogs->answerSaveFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
             dialogs->answerYesNo(true);
             main().newProject1Click();
         }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        operation();
        EXPECT_EQ(enabledNames(sevenOf(ui())), QStringList());
        EXPECT_EQ(enabledNames(orderEntries(forms->varlistform())), QStringList());
        EXPECT_EQ(main().windowTitle(), QStringLiteral("zorl_monitor_nr"));
    }
}

TEST_F(Engineering, EntriesFollowTheirOwnRules) {
    setController(0x0101, {0x0100, 0x0102});
    writeProject({"comx=0"}, {"anzform=1", "eingabeform=1", "grafikform=1"}, {"a=1", "b=2"});
    const QStringList seven{"newProject1",
                            "closeproject1",
                            "Anzeigefensterhinzufgen1",
                            "Parameterfensterhinzufgen1",
                            "Grafikfensterhinzufgen1",
                            "Trendfensterhinzufgen1",
                            "variablen1",
                            "Button3"};
    const QStringList orders{"nachvarlistordnen1", "alphabetischordnen1", "nachAdressenordnen1"};
    // Any project may follow any other: opening or making one closes the
    // open one first.
    const QStringList projectEntries{"newProject1", "openproject1", "closeproject1",
                                     "recentproject1"};
    EXPECT_EQ(main().windowTitle(), QStringLiteral("zorl_monitor"));
    // Windows and the register file wait for a project.
    const QStringList withoutProject{"newProject1", "closeproject1", "variablen1"};
    // Without a project, only these three entries of the list are enabled, named in sevenOf's
    // order.
    EXPECT_EQ(enabledNames(sevenOf(ui())), withoutProject);
    // No project was opened before: there is no recent one to offer.
    EXPECT_EQ(enabledNames(projectEntriesOf(ui())),
              (QStringList{"newProject1", "openproject1", "closeproject1"}));
    // All order entries are enabled while no port is open.
    EXPECT_EQ(enabledNames(orderEntries(forms->varlistform())), orders);

    openProject();
    EXPECT_EQ(enabledNames(sevenOf(ui())), seven);
    EXPECT_EQ(enabledNames(projectEntriesOf(ui())), projectEntries);
    // Opening the port disables the address order, as a lost connection does.
    openSio();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    // Only the last of the three order entries is disabled while connected.
    EXPECT_EQ(enabledNames(orderEntries(forms->varlistform())), orders.mid(0, 2));

    // Closing returns to the no-project set, but the recent entry stays enabled now that a project
    // has been opened.
    main().closeproject1Click();
    EXPECT_EQ(enabledNames(sevenOf(ui())), withoutProject);
    EXPECT_EQ(enabledNames(projectEntriesOf(ui())), projectEntries);
    EXPECT_EQ(main().windowTitle(), QStringLiteral("zorl_monitor"));

    // A new project is open to windows at once, and can be closed again.
    dialogs->answerSaveFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
    dialogs->answerYesNo(true);
    main().newProject1Click();
    EXPECT_EQ(enabledNames(sevenOf(ui())), seven);
    EXPECT_EQ(enabledNames(projectEntriesOf(ui())), projectEntries);
}

// The variable list's "Units..." edits the open project's units.txt.
TEST_F(Engineering, UnitsFromTheVariableListGoIntoTheProjectFolder) {
    writeProject({"comx=0"}, {}, {"n_ist=3000"});
    openProject();
    QAction* units = forms->varlistform().findChild<QAction*>(QStringLiteral("units1"));
    ASSERT_NE(units, nullptr);
    bool filled = false;
    // The units dialog runs modally inside trigger(), so filling it is queued as a zero-time
    // single shot that runs from the dialog's own event loop.
    QTimer::singleShot(0, [&filled] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<Tunitsform*>(w);
            if (!form || !form->isVisible())
                continue;
            form->grid()->setRowCells(1, {"1", "n_ist", "N", "3000", "rpm"});
            form->periodEdit()->setText(QStringLiteral("1000"));
            form->saveButton()->click();
            filled = true;
            return;
        }
        // No dialog: close whatever is modal, so the test fails instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    units->trigger();
    // filled stays false when the single shot found no visible units form.
    EXPECT_TRUE(filled);
    // The period line comes first, then the name, an "=", and the third to fifth cells joined by
    // ";", each line ending in CR LF.
    EXPECT_EQ(fileBytes(projectFolder() + QStringLiteral("units.txt")),
              QByteArray("@sample_period_us=1000\r\nn_ist=N;3000;rpm\r\n"));
}

// A project with a window is open; another project is opened or made, or
// the recent one (the open one itself) reopened. The open project is saved
// and its windows go before the next project comes.
TEST_F(Engineering, OpeningOrMakingAProjectClosesTheOpenOneFirst) {
    // The second project lives in its own temporary folder.
    QTemporaryDir other;
    const QString second = other.path() + QStringLiteral("/");
    const QStringList secondList{"#anzeige0;second display",
                                 "left=10",
                                 "top=10",
                                 "height=200",
                                 "width=300",
                                 "visible=true",
                                 "anzform=1",
                                 "eingabeform=0",
                                 "grafikform=0"};
    // Captions of the first project's two windows, each the zeroth of its kind.
    const QStringList windowsOfFirst{"display window0", "parameterisation window0"};
    struct Case {
        const char* what;
        std::function<void()> operation;
        QStringList windowsAfter; // captions, in creation order
    };
    const Case cases[] = {
        {"open project",
         [&] {
             dialogs->answerOpenFile(second + QStringLiteral("zorl_mon.prj"));
             main().openproject1Click();
         },
         {"second display"}},
        {"recent project", [&] { main().recentproject1Click(); }, windowsOfFirst},
        {"new project",
         [&] {
             dialogs->answerSaveFile(second + QStringLiteral("zorl_mon.prj"));
             dialogs->answerYesNo(true);
             main().newProject1Click();
         },
         {}},
    };
    // Each case starts afresh with the first folder emptied, the second project rewritten and new
    // forms, so no case sees another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(projectFolder()).entryList(QDir::Files))
            QFile::remove(projectFolder() + name);
        writeFile(second + QStringLiteral("zorl_mon.prj"), {"comx=1"});
        writeFile(second + QStringLiteral("complist.txt"), secondList);
        forms.reset();
        forms = std::make_unique<ProgramForms>(true);
        main().show();
        dialogs->clear();

        // No yes is queued: the first folder was just emptied, so making the project asks nothing.
        dialogs->answerSaveFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
        main().newProject1Click();
        main().Anzeigefensterhinzufgen1Click();
        main().Parameterfensterhinzufgen1Click();
        ASSERT_EQ(main().registry().windows().size(), 2);

        c.operation();
        // Only making a new project in the second folder, which already holds files, asks a
        // question; the other operations ask none.
        EXPECT_EQ(dialogs->texts().size(), c.what == std::string("new project") ? 1 : 0)
            << dialogs->texts().join(u'|').toStdString();
        dialogs->clear();
        QStringList captions;
        for (WorkingWindow* w : main().registry().windows())
            captions << w->widget()->windowTitle();
        // The windows and their menu entries both match the next project: the second display, the
        // first project's own windows again, or none for a new project.
        EXPECT_EQ(captions, c.windowsAfter);
        QStringList entries;
        for (QAction* a : main().registry().entries())
            entries << a->text();
        EXPECT_EQ(entries, c.windowsAfter);
        // In every case the first project was stored before it was left: both window sections and
        // the display window's file.
        const QByteArray firstList = fileBytes(projectFolder() + QStringLiteral("complist.txt"));
        EXPECT_TRUE(firstList.startsWith("#anzeige0;display window0\r\n")) << firstList.data();
        EXPECT_TRUE(firstList.contains("#eingabe0;parameterisation window0\r\n"));
        EXPECT_TRUE(QFile::exists(projectFolder() + QStringLiteral("anzeige0.txt")));
        // After the switch the connection is closed: Button1 is enabled and Button2 disabled.
        EXPECT_TRUE(ui().Button1->isEnabled());
        EXPECT_FALSE(ui().Button2->isEnabled());

        // Ending the program saves the project now open, and only its windows.
        main().close();
        const QByteArray secondBytes = fileBytes(second + QStringLiteral("complist.txt"));
        // The first project's windows must not appear in the second folder's list.
        EXPECT_EQ(secondBytes.contains("display window0"), false) << secondBytes.data();
        if (c.windowsAfter == QStringList{"second display"}) {
            EXPECT_TRUE(secondBytes.startsWith("#anzeige0;second display\r\n"));
        }
    }
}

// Saving the window list fails at "Close project": the key list stays, so
// that ending the program writes it again instead of an empty project file.
TEST_F(Engineering, AFailedCloseProjectKeepsTheProjectKeys) {
    writeProject({"comx=0", "baudrate=5", "comxerror=1"},
                 {"#anzeige1;display window1", "left=10", "top=10", "height=200", "width=300",
                  "visible=true", "anzform=2", "eingabeform=1", "grafikform=1"});
    openProject();
    ASSERT_NE(main().registry().find(QStringLiteral("anzeige1")), nullptr);
    const QString complist = projectFolder() + QStringLiteral("complist.txt");
    // Replacing complist.txt with a folder of the same name makes writing the window list fail.
    ASSERT_TRUE(QFile::remove(complist));
    ASSERT_TRUE(QDir().mkpath(complist));

    main().closeproject1Click();
    // The failure shows as exactly one dialog text.
    ASSERT_EQ(dialogs->texts().size(), 1);
    // These are the keys as writeProject wrote them, each ending in CR LF. The project file must
    // still start with them after each failure.
    const QByteArray keys = "comx=0\r\nbaudrate=5\r\ncomxerror=1\r\n";
    EXPECT_TRUE(fileBytes(projectFolder() + QStringLiteral("zorl_mon.prj")).startsWith(keys));

    main().close();
    EXPECT_EQ(dialogs->texts().size(), 2) << "the window list fails again";
    EXPECT_TRUE(fileBytes(projectFolder() + QStringLiteral("zorl_mon.prj")).startsWith(keys))
        << fileBytes(projectFolder() + QStringLiteral("zorl_mon.prj")).data();
}

// A title pasted with line breaks into the change-title dialog: the window
// comes back in its place, and the counters stay as they were.
TEST_F(Engineering, ATitleWithLineBreaksKeepsTheWindowListWhole) {
    dialogs->answerSaveFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
    main().newProject1Click();
    main().Anzeigefensterhinzufgen1Click();
    Tanzeigeform* display = valueWindow("anzeige0");
    ASSERT_NE(display, nullptr);
    // The position is moved so the reopened window can be checked to come back at x 40.
    display->move(40, 50);
    Ttitelform& titelform = forms->titelform();
    // The title dialog is modal inside formcaptionclick, so its text and accept are queued to run
    // from its loop.
    QTimer::singleShot(0, &titelform, [&titelform] {
        titelform.edit()->setText(QStringLiteral("drive\r\nleft=-5000\r\nanzform=0"));
        titelform.acceptButton()->click();
    });
    display->formcaptionclick();
    // CR and LF are removed; the rest of the pasted text stays in the title.
    const QString title = QStringLiteral("driveleft=-5000anzform=0");
    EXPECT_EQ(display->windowTitle(), title);
    ASSERT_EQ(main().registry().entries().size(), 1);
    EXPECT_EQ(main().registry().entries().first()->text(), title);
    main().close();

    reopen(true);
    display = valueWindow("anzeige0");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->windowTitle(), title);
    EXPECT_EQ(display->x(), 40);
    // The counter is still 1 although the title contains anzform=0, so the next display window is
    // anzeige1.
    EXPECT_EQ(main().registry().counter(WindowKind::Display), 1);
    main().Anzeigefensterhinzufgen1Click();
    EXPECT_NE(valueWindow("anzeige1"), nullptr);
}

TEST_F(Engineering, BuildsAProjectFromAnEmptyFolderThatComesBackAsStored) {
    ASSERT_TRUE(files().empty());
    setController(0x0101, {0x0100, 0x0102, 0x0104});
    sim->withController([](ctrlsim::Controller& c) {
        c.setWord(0x0100, 1200);
        c.setWord(0x0102, 7);
        c.setWord(0x0200, 0x00A5);
    });

    // New project in the empty folder.
    dialogs->answerSaveFile(projectFolder() + QStringLiteral("zorl_mon.prj"));
    main().newProject1Click();
    ASSERT_TRUE(ui().Button1->isEnabled());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << "no question in an empty folder";

    // The controller's names go into the folder and the list reads them.
    writeFile(projectFolder() + QStringLiteral("varlist.txt"), {"speed=1", "limit=2", "temp=3"});
    writeFile(projectFolder() + QStringLiteral("regs.txt"), {"#Ports=", "P1OUT=200"});
    // Triggering the first order entry shows the names just written, with limit in column 2 of row
    // 2.
    static_cast<QAction*>(orderEntries(forms->varlistform())[0])->trigger();
    EXPECT_EQ(forms->varlistform().grid()->cell(2, 2), QStringLiteral("limit"));
    dialogs->answerOpenFile(projectFolder() + QStringLiteral("regs.txt"));
    // Button3 loads the register list from the regs.txt queued as the answer.
    main().Button3Click();

    main().Anzeigefensterhinzufgen1Click();
    main().Parameterfensterhinzufgen1Click();
    main().Grafikfensterhinzufgen1Click();
    Tanzeigeform* display = valueWindow("anzeige0");
    auto* parameter = static_cast<Teingabeform*>(valueWindow("eingabe0"));
    Tgrafikform* graphic = graphicWindow("grafik0");
    ASSERT_TRUE(display && parameter && graphic);
    EXPECT_FALSE(display->locked());
    EXPECT_FALSE(parameter->locked());
    EXPECT_FALSE(graphic->locked());

    openSio();
    // limit=2 takes the second address table entry, 0x0102, shown in column 1 as 00102.
    ASSERT_EQ(forms->varlistform().grid()->cell(1, 2), QStringLiteral("00102"));

    // Drag speed and limit from the variable list and P1OUT from the register
    // list into the display window, limit into the parameter window.
    StringGrid* vg = forms->varlistform().grid();
    StringGrid* dg = display->grid();
    StringGrid* pg = parameter->grid();
    const ColumnRoles d = display->roles();
    const ColumnRoles p = parameter->roles();
    // The drops go to rows 1 to 3, so the grid needs four rows.
    dg->setRowCount(4);
    // setCurrent takes column then row: speed's name cell is selected before the drag.
    vg->setCurrent(2, 1);
    EXPECT_TRUE(dropAt(dg, d.variable, 1, identifyDragSource(vg)));
    vg->setCurrent(2, 2);
    EXPECT_TRUE(dropAt(dg, d.variable, 2, identifyDragSource(vg)));
    // limit is still current, so the same source goes into the parameter window.
    EXPECT_TRUE(dropAt(pg, p.variable, 1, identifyDragSource(vg)));
    main().showSpezlist();
    forms->spezvarlistform().list()->setCurrentDataRow(1);
    EXPECT_TRUE(dropAt(dg, d.variable, 3, identifyDragSource(forms->spezvarlistform().list())));
    // The dropped register brings the address given for it in regs.txt.
    EXPECT_EQ(dg->cell(d.address, 3), QStringLiteral("200"));
    // Row 3 gets type "$"; after the poll it shows word 0x0200 as 00A5.
    dg->setCell(d.type, 3, QStringLiteral("$"));

    // Send a value and see the controller take it.
    pg->setCell(p.input, 1, QStringLiteral("42"));
    pg->setCell(p.yesNo, 1, QStringLiteral("Y"));
    parameter->sendenclick(), settle();
    sim->withController([](ctrlsim::Controller& c) { EXPECT_EQ(c.word(0x0102), 42); });
    // A poll then shows 1200 for speed, 42 for the limit just sent, and 00A5 for the register.
    connectAndPoll();
    EXPECT_EQ(dg->cell(d.value, 1).trimmed(), QStringLiteral("1200"));
    EXPECT_EQ(dg->cell(d.value, 2).trimmed(), QStringLiteral("42"));
    EXPECT_EQ(dg->cell(d.value, 3).trimmed(), QStringLiteral("00A5"));
    // The grid contents are kept to compare after each reopen.
    const GridData displayCells = dg->data();
    const GridData parameterCells = pg->data();

    // Record speed: the settings dialog shows the variable list, speed is
    // dragged onto channel 1, "Start and close"; closing the dialog closes
    // the list it opened.
    forms->varlistform().hide();
    auto* settings = static_cast<Tgrafikinitform*>(main().graphSettingsDialog());
    ASSERT_NE(settings, nullptr);
    // runModal stands in for the dialog's modal run, so the test acts inside it. It shows the
    // dialog, opens the variable list, drops speed on channel 1's name box, then presses Button6.
    settings->runModal = [&](Tgrafikinitform& d) {
        d.show();
        d.findChild<QAction*>(QStringLiteral("Variablenliste1"))->trigger();
        EXPECT_TRUE(forms->varlistform().isVisible());
        vg->setCurrent(2, 1);
        EXPECT_TRUE(dropOn(d.nameBox(1), d.nameBox(1)->rect().center(), identifyDragSource(vg)));
        d.Button6Click();
    };
    graphic->grafikinitclick();
    EXPECT_FALSE(forms->varlistform().isVisible());
    EXPECT_EQ(graphic->settings().zuord.varname[0], QStringLiteral("speed"));
    EXPECT_EQ(graphic->settings().channelAddress[0], 0x0100);
    // qWaitFor processes all events, timers included, until the start item reads Start again, for
    // at most 8000 ms.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return graphic->startItem()->text() == QStringLiteral("Start"); }, 8000));
    // Samples 0 and 199 of row 0 both hold speed's 1200.
    EXPECT_EQ(graphic->samples().rows[0][0], 1200.0);
    EXPECT_EQ(graphic->samples().rows[0][199], 1200.0);

    main().close();
    // The folder after the first close; every later close must leave it byte for byte the same.
    const auto written = files();
    for (const char* name :
         {"zorl_mon.prj", "complist.txt", "anzeige0.txt", "eingabe0.txt", "grafik0.txt"})
        EXPECT_EQ(written.count(QString::fromLatin1(name)), 1u) << name;
    EXPECT_TRUE(fileBytes(projectFolder() + QStringLiteral("zorl_mon.prj"))
                    .contains("spezfuncname=regs.txt\r\n"));
    EXPECT_TRUE(fileBytes(projectFolder() + QStringLiteral("complist.txt"))
                    .endsWith("anzform=1\r\neingabeform=1\r\ngrafikform=1\r\n"));

    // Reopened in engineering mode: everything back, still open to changes.
    reopen(true);
    display = valueWindow("anzeige0");
    parameter = static_cast<Teingabeform*>(valueWindow("eingabe0"));
    ASSERT_TRUE(display && parameter);
    EXPECT_FALSE(display->locked());
    EXPECT_EQ(display->grid()->data(), displayCells);
    EXPECT_EQ(parameter->grid()->data(), parameterCells);
    EXPECT_EQ(ui().Label1->text(), QStringLiteral("regs.txt"));
    graphic = graphicWindow("grafik0");
    ASSERT_NE(graphic, nullptr);
    EXPECT_FALSE(graphic->locked());
    EXPECT_EQ(graphic->settings().zuord.varname[0], QStringLiteral("speed"));
    main().close();
    // Closing unchanged in engineering mode rewrites the same bytes.
    EXPECT_EQ(files(), written);

    // The operator's configuration opens the same project locked and
    // writes the same files.
    reopen(false);
    display = valueWindow("anzeige0");
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->locked());
    EXPECT_EQ(display->grid()->data(), displayCells);
    ASSERT_NE(graphicWindow("grafik0"), nullptr);
    EXPECT_TRUE(graphicWindow("grafik0")->locked());
    main().close();
    EXPECT_EQ(files(), written);
}

// A trend window samples at the poll tick after the value windows, is stored
// with the project, and comes back in either mode with its variables.
TEST_F(Engineering, TrendWindowsSampleAfterTheValueWindowsAndComeBackWithTheProject) {
    setController(0x0101, {0x0100, 0x0102});
    sim->withController([](ctrlsim::Controller& c) {
        c.setWord(0x0100, 1200);
        c.setWord(0x0102, 7);
    });
    writeProject({"comx=0"}, {"anzform=1", "eingabeform=1", "grafikform=1"}, {"a=1", "b=2"});
    openProject();
    // Taken before any trend window exists, to show that trendform is absent until one has been
    // made.
    const QByteArray withoutTrends = fileBytes(projectFolder() + QStringLiteral("complist.txt"));
    main().Anzeigefensterhinzufgen1Click();
    main().Trendfensterhinzufgen1Click();
    WorkingWindow* w = main().registry().find(QStringLiteral("trend1"));
    ASSERT_NE(w, nullptr);
    auto* trend = static_cast<Ttrendform*>(w->widget());
    EXPECT_EQ(trend->windowTitle(), QStringLiteral("trend window1"));
    ASSERT_TRUE(trend->addVariable(QStringLiteral("b")));
    Tanzeigeform* display = valueWindow("anzeige1");
    ASSERT_NE(display, nullptr);
    display->grid()->setCell(display->roles().variable, 1, QStringLiteral("a"));
    display->grid()->setCell(display->roles().type, 1, QStringLiteral("D"));

    openSio();
    // The log is cleared so it holds only this poll's bytes.
    sim->clearLog();
    main().Timer2Timer(), settle();
    ASSERT_GE(trend->store().rows(), 1u);
    // Variable b=2 maps to address 0x0102, which holds 7.
    EXPECT_EQ(trend->store().value(trend->store().rows() - 1, 0), 7);
    // The display window's read of 0x0100 comes before the trend's of 0x0102.
    const std::vector<uint8_t> log = sim->log();
    // Returns the index of the first byte 0x01 followed by the address's high and low bytes, or
    // -1. For example, 0x0102 matches 01 01 02.
    const auto readOf = [&log](uint16_t address) {
        for (size_t i = 0; i + 2 < log.size(); ++i)
            if (log[i] == 0x01 && log[i + 1] == (address >> 8) && log[i + 2] == (address & 0xFF))
                return static_cast<long>(i);
        return -1L;
    };
    ASSERT_GE(readOf(0x0100), 0);
    ASSERT_GE(readOf(0x0102), 0);
    EXPECT_LT(readOf(0x0100), readOf(0x0102));

    main().closeproject1Click();
    const QString complist =
        QString::fromLatin1(fileBytes(projectFolder() + QStringLiteral("complist.txt")));
    EXPECT_TRUE(complist.contains(QStringLiteral("#trend1;trend window1\r\n")))
        << complist.toStdString();
    // trendform is 2 once trend1 exists, and it comes after the three other counters.
    EXPECT_TRUE(complist.endsWith(QStringLiteral("grafikform=1\r\ntrendform=2\r\n")))
        << complist.toStdString();
    // The trend's variable b is stored in its own file as var1.
    EXPECT_TRUE(fileBytes(projectFolder() + QStringLiteral("trend1.txt")).contains("var1=b\r\n"));
    EXPECT_FALSE(withoutTrends.contains("trendform"));

    // The operator's program opens it too, locked, and keeps the section.
    reopen(false);
    w = main().registry().find(QStringLiteral("trend1"));
    ASSERT_NE(w, nullptr);
    trend = static_cast<Ttrendform*>(w->widget());
    EXPECT_TRUE(trend->locked());
    ASSERT_EQ(trend->contents().variables.size(), 1u);
    EXPECT_EQ(trend->contents().variables[0].reference, QStringLiteral("b"));
    main().close();
    // The operator's close writes the window list back unchanged, trend section included.
    EXPECT_EQ(QString::fromLatin1(fileBytes(projectFolder() + QStringLiteral("complist.txt"))),
              complist);
}
