/*
 * Drives the main window's connection monitor against a simulated controller on a pseudo-terminal,
 * using the fixture's main(), sim, forms, dialogs and beeps. Tests mostly call the timer slots by
 * hand and follow each with settle(): Timer1Timer for the connect phase, Timer2Timer for polling,
 * Timer3Timer for the activity bar. They then check the status bar panels, which timers are
 * active, the buttons, the read list and the calls FakeWindow records. connectTick and pollTick
 * retry a phase up to five times, so one lost byte on the pty does not fail a test. Some tests let
 * the real timers run, and one swaps the simulator to act out a replugged adapter.
 */
#include "appfixture.h"

#include "app/statusbar.h"
#include "app/windowregistry.h"
#include "catalogs/tvariablenreadform.h"
#include "catalogs/tvarlistform.h"
#include "comm/kestro.h"
#include "common/stringgrid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Status bar colour expected after a failed connect or poll; the colour goes back to
// StatusBar::buttonFace on success or close.
const QColor red(255, 0, 0);

class Monitor : public ::testing::Test, public AppFixture {
  protected:
    ConnectionMonitor& monitor() { return main().monitor(); }

    // One connect phase. On a loaded machine the pty may miss a byte's
    // time-out now and then; the monitor itself retries a failed
    // synchronisation, and so does this (nothing is resolved before it).
    void connectTick() {
        // A failed connect that leaves timer2 running is the monitor's own hand-back to a retry,
        // so the loop sends that tick and tries once more. Any other result ends the loop,
        // including success or a stop with both timers idle.
        for (int attempt = 0; attempt < 5; ++attempt) {
            main().Timer1Timer(), settle();
            if (panel(0) != QStringLiteral("connect: fail") || !monitor().timer2()->isActive())
                return;
            main().Timer2Timer(), settle();
        }
    }
    // One poll that got through, reconnecting as the monitor would.
    void pollTick() {
        // An active timer1 means the poll lost the controller and the monitor went back to
        // connecting. connectTick reconnects before the next attempt, for at most five attempts.
        for (int attempt = 0; attempt < 5; ++attempt) {
            main().Timer2Timer(), settle();
            if (!monitor().timer1()->isActive())
                return;
            connectTick();
        }
    }
    const MainformUi& ui() { return main().ui(); }

    // A project with three variables and, optionally, one fake display window.
    void openSimpleProject(bool withWindow = false) {
        QStringList complist;
        if (withWindow) {
            useFakeWindows();
            complist << "#anzeige1;display window1"
                     << "left=10"
                     << "top=10"
                     << "height=100"
                     << "width=200"
                     << "visible=true";
        }
        complist << "anzform=2"
                 << "eingabeform=1"
                 << "grafikform=1";
        // comx=0 picks the first port entry, com1, and baudrate=5 the entry that
        // PortAndBaudDefaults shows as 115200. comxerror=0 is the "Error with beep" choice, which
        // the silent-controller test relies on.
        writeProject({"comx=0", "baudrate=5", "comxerror=0"}, complist, {"a=1", "b=2", "c=3"});
        openProject();
        ASSERT_TRUE(ui().Button1->isEnabled());
    }
};

} // namespace

TEST_F(Monitor, ConnectsReadsAddressTableAndPolls) {
    // Plug code 0x12AB shows up as "St-code:12AB", and the three addresses become the address
    // table read at connect.
    setController(0x12AB, {0x0010, 0x0012, 0x0100});
    openSimpleProject(true);

    // "Open sio" opens the port and starts timer1 and timer3. It also locks the port box and the
    // sort entry until the port is closed again.
    main().Button1Click(), settle();
    EXPECT_TRUE(monitor().portOpen());
    EXPECT_TRUE(monitor().connectPending());
    EXPECT_TRUE(monitor().timer1()->isActive());
    EXPECT_TRUE(monitor().timer3()->isActive());
    EXPECT_FALSE(ui().Button1->isEnabled());
    EXPECT_TRUE(ui().Button2->isEnabled());
    EXPECT_FALSE(ui().ComboBox1->isEnabled());
    EXPECT_FALSE(forms->varlistform().nachAdressenordnen1()->isEnabled());

    connectTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(panel(1), QStringLiteral("St-code:12AB"));
    EXPECT_FALSE(monitor().timer1()->isActive());
    EXPECT_TRUE(monitor().timer2()->isActive());
    EXPECT_FALSE(monitor().connectPending());
    EXPECT_EQ(monitor().addressTable()[2], 0x0100);

    Tvariablenreadform& list = forms->variablenreadform();
    EXPECT_EQ(list.label()->text(), QStringLiteral("count of adress: 3"));
    // Five rows for three addresses; with zero addresses the grid has two, so it keeps two rows
    // besides the table.
    EXPECT_EQ(list.grid()->rowCount(), 5);
    EXPECT_EQ(list.grid()->cell(0, 3), QStringLiteral("3"));
    EXPECT_EQ(list.grid()->cell(1, 1), QStringLiteral("0010"));
    EXPECT_EQ(list.grid()->cell(1, 3), QStringLiteral("0100"));

    // Each catalog line is the variable's name, its address from the table as five hex digits,
    // then after ';' the value from the project. For example, b=2 with 0x0012 gives "b=00012;2".
    EXPECT_EQ(forms->varlistform().catalog(), QStringList({"a=00010;1", "b=00012;2", "c=00100;3"}));
    // Windows are resolved once at connect, before any poll reads them.
    EXPECT_EQ(FakeWindow::calls(), QStringList({"resolve anzeige1"}));

    pollTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(FakeWindow::calls(), QStringList({"resolve anzeige1", "read anzeige1"}));
    EXPECT_TRUE(monitor().timer2()->isActive());
    // The controller is on: only "Off" makes sense.
    EXPECT_FALSE(ui().Button5->isEnabled());
    EXPECT_TRUE(ui().Button6->isEnabled());

    // Close and reopen runs the whole connect phase again.
    main().Button2Click(), settle();
    // Reopening runs the whole connect phase again, so anzeige1 is resolved a second time.
    main().Button1Click(), settle();
    connectTick();
    EXPECT_EQ(FakeWindow::calls().count(QStringLiteral("resolve anzeige1")), 2);
}

TEST_F(Monitor, RunsOnTheTimersByItself) {
    setController(0x0042, {0x0200});
    openSimpleProject(true);
    // Here no timer slot is called by hand; the real timers drive connect and poll until two reads
    // are recorded, with a 3000 ms limit.
    main().Button1Click(), settle();
    // Resolved once per connection, then read on every poll.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FakeWindow::calls().count(QStringLiteral("read anzeige1")) >= 2; }, 3000));
    EXPECT_EQ(FakeWindow::calls().first(), QStringLiteral("resolve anzeige1"));
    EXPECT_EQ(panel(1), QStringLiteral("St-code:0042"));
}

TEST_F(Monitor, SilentControllerFailsRedAndRetriesWithOptionalBeep) {
    setController(0x0001, {0x0010});
    openSimpleProject();
    sim->setSilent(true);
    main().Button1Click(), settle();

    // First connect against a silent controller: it fails red with one beep, and timer2 takes over
    // as the retry tick.
    main().Timer1Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(ui().StatusBar1->color(), red);
    EXPECT_EQ(beeps, 1) << "the project chose \"Error with beep\"";
    EXPECT_TRUE(monitor().timer2()->isActive());
    EXPECT_FALSE(monitor().timer1()->isActive());

    // The hand-back tick returns to the connect phase.
    main().Timer2Timer(), settle();
    EXPECT_FALSE(monitor().timer2()->isActive());
    EXPECT_TRUE(monitor().timer1()->isActive());

    // Triggering "without beep" unchecks "with beep", so the next failed connect leaves the beep
    // count at 1.
    ui().errorwithoutbeep1->trigger();
    EXPECT_FALSE(ui().errorwithbeep1->isChecked());
    EXPECT_TRUE(ui().errorwithoutbeep1->isChecked());
    main().Timer1Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(beeps, 1);

    // The controller answers again.
    sim->setSilent(false);
    // A hand-back tick first, so that connectTick starts from an active timer1.
    main().Timer2Timer(), settle();
    connectTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(ui().StatusBar1->color(), StatusBar::buttonFace());
}

TEST_F(Monitor, FailedAddressCountStopsUntilClose) {
    setController(0x0001, {0x0010});
    openSimpleProject();
    main().Button1Click(), settle();
    // Two syncs (20 bytes) and the plug code (4) pass; the count's echo is wrong.
    sim->wrongEcho(24);
    main().Timer1Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(panel(1), QStringLiteral("St-code:0001"));
    EXPECT_EQ(ui().StatusBar1->color(), red);
    // Unlike a silent controller, a wrong echo stops both timers, and nothing retries until the
    // port is closed.
    EXPECT_FALSE(monitor().timer1()->isActive());
    EXPECT_FALSE(monitor().timer2()->isActive());

    // "Close sio" resets the panel and colour, closes the port, stops timer3 and makes only "Open
    // sio" and the port box usable.
    main().Button2Click(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: no"));
    EXPECT_EQ(ui().StatusBar1->color(), StatusBar::buttonFace());
    EXPECT_FALSE(monitor().portOpen());
    EXPECT_TRUE(ui().Button1->isEnabled());
    EXPECT_FALSE(ui().Button2->isEnabled());
    EXPECT_TRUE(ui().ComboBox1->isEnabled());
    EXPECT_FALSE(ui().Button5->isEnabled());
    EXPECT_FALSE(ui().Button6->isEnabled());
    EXPECT_FALSE(monitor().timer3()->isActive());
    EXPECT_EQ(panel(1), QStringLiteral("St-code:0001")) << "the plug code text stays";
}

TEST_F(Monitor, ZeroAddressesLoopsOnTheConnectPhase) {
    setController(0x0007, {});
    openSimpleProject(true);
    main().Button1Click(), settle();
    // With an empty table the connect never completes: connectPending stays true and timer2 hands
    // back each time. Two rounds show that it loops without ever polling.
    for (int round = 0; round < 2; ++round) {
        connectTick();
        EXPECT_EQ(forms->variablenreadform().label()->text(), QStringLiteral("count of adress: 0"));
        EXPECT_EQ(forms->variablenreadform().grid()->rowCount(), 2);
        EXPECT_TRUE(monitor().connectPending());
        EXPECT_TRUE(monitor().timer2()->isActive());
        main().Timer2Timer(), settle();
        EXPECT_TRUE(monitor().timer1()->isActive());
        EXPECT_FALSE(monitor().timer2()->isActive());
    }
    EXPECT_TRUE(forms->varlistform().catalog().isEmpty());
    EXPECT_EQ(FakeWindow::calls(), QStringList({"resolve anzeige1", "resolve anzeige1"}))
        << "never polled";
}

TEST_F(Monitor, OnOffFollowsTheControllerAtTheNextPoll) {
    // The controller starts switched off, so after the first poll only Button5 ("On") is enabled.
    setController(0x0001, {0x0010}, /*on=*/false);
    openSimpleProject();
    main().Button1Click(), settle();
    connectTick();
    pollTick();
    EXPECT_TRUE(ui().Button5->isEnabled());
    EXPECT_FALSE(ui().Button6->isEnabled());

    ui().Button5->click(), settle();
    EXPECT_TRUE(ui().Button5->isEnabled()) << "buttons change only at the next poll";
    uint16_t state = 0xFFFF;
    // state starts at 0xFFFF, so a callback that never ran would also fail the check on bit 0x20.
    sim->withController([&](ctrlsim::Controller& c) { state = c.reg(7); });
    EXPECT_EQ(state & 0x20, 0) << "switched on";
    pollTick();
    EXPECT_FALSE(ui().Button5->isEnabled());
    EXPECT_TRUE(ui().Button6->isEnabled());

    ui().Button6->click(), settle();
    pollTick();
    EXPECT_TRUE(ui().Button5->isEnabled());
    EXPECT_FALSE(ui().Button6->isEnabled());
}

TEST_F(Monitor, LostConnectionGoesBackToConnecting) {
    setController(0x0001, {0x0010});
    openSimpleProject(true);
    main().Button1Click(), settle();
    connectTick();
    // Enabled by hand, so the test can see a lost connection disable it again.
    forms->varlistform().nachAdressenordnen1()->setEnabled(true);
    // Cleared so that only a beep from the poll failure could count.
    beeps = 0;
    // Kept, so the test can show that a silent controller's port is neither closed nor reopened.
    const int32_t handle = monitor().portHandle();
    sim->setSilent(true);
    main().Timer2Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(ui().StatusBar1->color(), red);
    EXPECT_EQ(beeps, 0) << "no beep in the poll phase";
    EXPECT_TRUE(monitor().timer1()->isActive());
    EXPECT_FALSE(monitor().timer2()->isActive());
    EXPECT_FALSE(forms->varlistform().nachAdressenordnen1()->isEnabled());
    EXPECT_EQ(FakeWindow::calls(), QStringList({"resolve anzeige1"}));
    // A silent controller keeps its port: no closing and reopening.
    main().Timer1Timer(), settle();
    EXPECT_EQ(monitor().portHandle(), handle);
    sim->setSilent(false);
    main().Timer2Timer(), settle();
    connectTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(monitor().portHandle(), handle);
}

// When reading stops, every window hears that what it shows is no longer
// current: at "Close sio" and when the controller stops answering.
TEST_F(Monitor, WindowsAreToldWhenReadingStops) {
    setController(0x0001, {0x0010});
    openSimpleProject(true);
    auto* window = dynamic_cast<FakeWindow*>(main().registry().find("anzeige1"));
    ASSERT_NE(window, nullptr);
    main().Button1Click(), settle();
    connectTick();
    pollTick();
    // unread counts how often the window was told its values are no longer current; a successful
    // poll adds nothing.
    EXPECT_EQ(window->unread, 0);

    sim->setSilent(true);
    main().Timer2Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(window->unread, 1) << "the controller is lost";

    sim->setSilent(false);
    connectTick();
    pollTick();
    // Reconnecting and polling again leave the count at 1; only the next stop, "Close sio", raises
    // it.
    EXPECT_EQ(window->unread, 1);
    main().Button2Click(), settle();
    EXPECT_EQ(window->unread, 2) << "Close sio";
}

TEST_F(Monitor, ErrorInConnectPhaseStopsTheMonitor) {
    setController(0x0001, {0x0010});
    openSimpleProject(true);
    auto* window = dynamic_cast<FakeWindow*>(main().registry().windows().value(0));
    ASSERT_TRUE(window);
    // The fake's resolve fails. The test expects its text as the last dialog and both timers
    // stopped for good.
    window->failResolve = true;
    main().Button1Click(), settle();
    connectTick();
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("resolve failed"));
    EXPECT_FALSE(monitor().timer1()->isActive());
    EXPECT_FALSE(monitor().timer2()->isActive());
}

TEST_F(Monitor, ErrorInPollEndsOnlyThatTick) {
    setController(0x0001, {0x0010});
    openSimpleProject(true);
    auto* window = dynamic_cast<FakeWindow*>(main().registry().windows().value(0));
    ASSERT_TRUE(window);
    main().Button1Click(), settle();
    connectTick();
    // A failed read shows its dialog but leaves timer2 running.
    window->failRead = true;
    pollTick();
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("read failed"));
    EXPECT_TRUE(monitor().timer2()->isActive()) << "the next tick polls again";
}

// A port that another program holds is not a missing one: the message
// names the holder (here another port of the library in this process).
TEST_F(Monitor, OpenSioOnAHeldPortNamesTheHolder) {
    setController(0x0001, {0x0010});
    openSimpleProject();
    // Opens the simulator's device through the library directly, so the monitor's own open finds
    // the port held.
    const int32_t held = kestro_init(sim->path().c_str(), 115200);
    ASSERT_GT(held, 0);
    main().Button1Click(), settle();
    EXPECT_FALSE(monitor().portOpen());
    const QString text = dialogs->lastText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("serielle interface com1 is in use by ")))
        << text.toStdString();
    // The holder is this test process, so the message must end with its process id.
    EXPECT_TRUE(text.endsWith(QStringLiteral("(process %1)!").arg(getpid()))) << text.toStdString();

    // Released, it opens.
    kestro_close(held);
    main().Button1Click(), settle();
    EXPECT_TRUE(monitor().portOpen());
    // Only the "in use" dialog: the second open succeeded silently.
    EXPECT_EQ(dialogs->texts().size(), 1);
}

TEST_F(Monitor, EightFailedOpensLeaveSlotsForAPortThatExists) {
    setController(0x0001, {0x0010});
    openSimpleProject();
    // A name in the start folder that is never created, so each open fails as nonexistent.
    const QString missing = startFolder() + QStringLiteral("no-such-tty");
    ui().ComboBox1->setEditText(missing);
    // Eight failed opens, each with its own dialog, and no valid handle remains afterwards.
    for (int i = 0; i < 8; ++i)
        main().Button1Click(), settle();
    EXPECT_EQ(dialogs->texts().count(QStringLiteral("serielle interface ") + missing +
                                     QStringLiteral(" is nonexistent!")),
              8);
    EXPECT_LT(monitor().portHandle(), 0);

    // Every slot holds a failed port; com1 takes the first of them.
    ui().ComboBox1->setCurrentIndex(0);
    // Index 0 is com1, the simulator's port.
    main().Button1Click(), settle();
    EXPECT_GT(monitor().portHandle(), 0);
    EXPECT_TRUE(monitor().portOpen());
    EXPECT_EQ(dialogs->texts().size(), 8);
    connectTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
}

// Each "Open sio" takes a port slot of the library; closing must leave them
// usable, so the ninth opening works like the first.
TEST_F(Monitor, OpenSioWorksAfterAnyNumberOfCloseSio) {
    setController(0x0001, {0x0010});
    openSimpleProject(true);
    // Ten open–close cycles, more than the eight openings the comment above speaks of. Each cycle
    // must open, connect and close with no dialog.
    for (int cycle = 1; cycle <= 10; ++cycle) {
        main().Button1Click(), settle();
        ASSERT_TRUE(monitor().portOpen())
            << "cycle " << cycle << ": " << dialogs->lastText().toStdString();
        connectTick();
        EXPECT_EQ(panel(0), QStringLiteral("connect: yes")) << "cycle " << cycle;
        main().Button2Click(), settle();
    }
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(FakeWindow::calls().count(QStringLiteral("resolve anzeige1")), 10);
}

// The adapter is pulled and plugged in again: the device goes away and comes
// back under the same name. The monitor closes the dead port, tries the name
// at each tick, and connects again once the device is there.
TEST_F(Monitor, ReplugReconnectsByThePortName) {
    // A symlink in the start folder points at the simulator's device, and KESTRO_COM1 is set to
    // that link before com1 is opened.
    const QString link = startFolder() + QStringLiteral("ttyADAPTER");
    ASSERT_TRUE(QFile::link(QString::fromStdString(sim->path()), link));
    qputenv("KESTRO_COM1", link.toLocal8Bit());
    setController(0x0A01, {0x0010});
    openSimpleProject(true);
    main().Button1Click(), settle();
    connectTick();
    pollTick();
    ASSERT_EQ(panel(0), QStringLiteral("connect: yes"));
    const int32_t first = monitor().portHandle();

    // The device hangs up; the next poll fails red and the monitor returns to connecting.
    sim->hangUp();
    main().Timer2Timer(), settle();
    EXPECT_EQ(panel(0), QStringLiteral("connect: fail"));
    EXPECT_EQ(ui().StatusBar1->color(), red);
    EXPECT_TRUE(monitor().timer1()->isActive());
    // While it is away, every tick fails as against a silent controller.
    for (int tick = 0; tick < 12; ++tick) {
        // Ticks whichever timer is active. After each tick exactly one of timer1 and timer2 must
        // be running, and the panel stays "connect: fail".
        if (monitor().timer1()->isActive())
            main().Timer1Timer(), settle();
        else
            main().Timer2Timer(), settle();
        EXPECT_EQ(panel(0), QStringLiteral("connect: fail")) << tick;
        EXPECT_NE(monitor().timer1()->isActive(), monitor().timer2()->isActive()) << tick;
    }
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // No dialog while the device is away, and the monitor still counts its port as open.
    EXPECT_TRUE(monitor().portOpen());

    // Plugged in again: a new device behind the same name.
    sim = std::make_unique<ctrlsim::PtySimulator>();
    setController(0x0B02, {0x0010});
    // The link is moved to the new simulator's device, so the same name now leads to a new device
    // with plug code 0x0B02.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(QString::fromStdString(sim->path()), link));
    // If the last tick left timer2 running, one hand-back tick first returns to the connect phase.
    if (monitor().timer2()->isActive())
        main().Timer2Timer(), settle();
    connectTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(panel(1), QStringLiteral("St-code:0B02"));
    EXPECT_EQ(ui().StatusBar1->color(), StatusBar::buttonFace());
    // A different handle shows the port was opened anew, not reused.
    EXPECT_NE(monitor().portHandle(), first);
    EXPECT_EQ(FakeWindow::calls().count(QStringLiteral("resolve anzeige1")), 2);
    pollTick();
    EXPECT_EQ(panel(0), QStringLiteral("connect: yes"));
    EXPECT_EQ(FakeWindow::calls().count(QStringLiteral("read anzeige1")), 2);

    // "Close sio" closes the new port.
    main().Button2Click(), settle();
    // After "Close sio" the library reports the monitor's handle as no port at all.
    EXPECT_EQ(kestro_synchronisation(monitor().portHandle()), KESTRO_NO_PORT);
}

TEST_F(Monitor, TypedDevicePathOpensAsTyped) {
    setController(0x0BEE, {0x0010});
    openSimpleProject();
    // Typed text that is not a list entry becomes the port name as it stands.
    ui().ComboBox1->setEditText(QString::fromStdString(sim->path()));
    EXPECT_EQ(monitor().portName(), QString::fromStdString(sim->path()));
    main().Button1Click(), settle();
    connectTick();
    EXPECT_EQ(panel(1), QStringLiteral("St-code:0BEE"));
    EXPECT_FALSE(main().projectModified()) << "typing is no change of the stored list position";
}

TEST_F(Monitor, PortAndBaudDefaults) {
    // No baud entry selected: 9600.
    ui().ComboBox2->setCurrentIndex(-1);
    // Index 1 gives com2, while the unselected baud box falls back to 9600.
    ui().ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(monitor().portName(), QStringLiteral("com2"));
    EXPECT_EQ(monitor().baudRate(), 9600);
    // Index 5 is the 115200 entry, the one baudrate=5 selects in the other tests.
    ui().ComboBox2->setCurrentIndex(5);
    EXPECT_EQ(monitor().baudRate(), 115200);
}

TEST_F(Monitor, ActivityBarWrapsAtItsMaximum) {
    QProgressBar* bar = ui().ProgressBar1;
    QList<int> seen;
    // Each tick adds 3: the 26th tick reads 78, the 27th wraps to 0 and the 28th is 3 again.
    for (int i = 0; i < 28; ++i) {
        main().Timer3Timer();
        seen << bar->value();
    }
    EXPECT_EQ(seen.at(0), 3);
    EXPECT_EQ(seen.at(25), 78);
    EXPECT_EQ(seen.at(26), 0);
    EXPECT_EQ(seen.at(27), 3);
}
