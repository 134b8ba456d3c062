// "Step test..." of the graphic window in engineering mode, offscreen,
// against a simulated PI loop in this process.
#include "graphs/steptestdialog.h"

#include "comm/kestro.h"
#include "common/scripteddialogs.h"
#include "graphs/measurepanel.h"
#include "graphs/tgrafikform.h"
#include "sim/layout.h"
#include "sim/ptysim.h"
#include "tests/testshell.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

// Word addresses of n_ist and n_soll as the layout text in SetUp places them; the tests read
// kSetpoint back straight from the simulator.
constexpr uint16_t kOut = 0x0100, kSetpoint = 0x0102;

// Each test gets its own simulated controller, port handle, temporary project folder and graphic
// window, with the channel assignment set up before any dialog opens.
class StepTestWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A 1 ms period, four variables with their first words (n_ist and n_soll both 1000, kp_n
        // 256), and a PI loop that drives n_ist after n_soll with kp_n and ki_n as gains.
        std::istringstream text("period 1ms\n"
                                "var n_ist 0x0100 1000\n"
                                "var n_soll 0x0102 1000\n"
                                "var kp_n 0x0104 256\n"
                                "var ki_n 0x0106 410\n"
                                "loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20ms 2ms\n");
        const ctrlsim::Layout layout = ctrlsim::Layout::parse(text, "test");
        // The layout goes into the controller before the port is opened, so the first reads
        // through kestro already see these words.
        sim.withController([&](ctrlsim::Controller& c) { layout.apply(c); });
        ASSERT_TRUE(dir.isValid());
        // Start and project folder both point into the temporary folder, with a trailing slash, so
        // the window's files land there and vanish with it.
        shell.start = shell.project = dir.path() + "/";
        shell.engineeringMode = true;
        handle = kestro_init(sim.path().c_str(), 115200);
        ASSERT_GT(handle, 0);
        // Up to five synchronisation attempts, stopping at the first one that returns KESTRO_OK;
        // the loop has no body.
        for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
        }
        shell.handle = handle;
        // Each catalog line gives a name, its address and its scaling; n_ist and n_soll scale with
        // 3000, kp_n with 128.
        shell.catalogLines = {"n_ist=00100;3000", "n_soll=00102;3000", "kp_n=00104;128"};

        window = std::make_unique<Tgrafikform>(shell, &owner);
        window->setObjectName("grafik1");
        window->setWindowFolder(shell.project);
        window->resize(900, 600);
        window->show();
        // n_ist and n_soll in chart 1 as N with 3000, the trigger on n_soll.
        GraphSettings& s = window->settings();
        // Four groups of four slots, each n_ist, n_soll, kp_n, n_soll; slot 3 is the trigger slot
        // the second test checks after a cancel.
        for (int k = 0; k < 4; ++k) {
            s.zuord.varname[k * 4 + 0] = "n_ist";
            s.zuord.varname[k * 4 + 1] = "n_soll";
            s.zuord.varname[k * 4 + 2] = "kp_n";
            s.zuord.varname[k * 4 + 3] = "n_soll";
        }
        s.zuord.varitemindex = {0, 1, 5, 5, 5, 5, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5};
        // Every chart normalises with 3000, the same value the catalog gives n_ist and n_soll.
        s.zuord.gnormierung.fill(3000);
        s.vartyp = {3, 0, 0, 0};
        window->ResolveChannels();
    }
    void TearDown() override {
        // The window goes before kestro_close, so nothing in it uses the handle after the port is
        // closed.
        window.reset();
        kestro_close(handle);
    }

    // The dialog opens through a queued call, so it exists only after processEvents; the result is
    // nullptr when none opened.
    StepTestDialog* open() {
        window->action("steptest")->trigger();
        QCoreApplication::processEvents(); // the entry opens it from the event loop
        return window->findChild<StepTestDialog*>();
    }
    // Reads the word inside the simulator, not over the port, and casts it to signed.
    int16_t word(uint16_t address) {
        uint16_t w = 0;
        sim.withController([&](ctrlsim::Controller& c) { w = c.word(address); });
        return static_cast<int16_t>(w);
    }

    QTemporaryDir dir;
    TestShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
    ctrlsim::PtySimulator sim;
    int32_t handle = 0;
    // Declared last, so it is destroyed before owner, its parent, and before sim.
    std::unique_ptr<Tgrafikform> window;
};

TEST_F(StepTestWindow, ArmsWritesRecordsAndShowsTheFiguresThenGoesBack) {
    StepTestDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->variableField()->text(), "n_soll");
    // The value shown is 1000 / 32768 × 3000 = 91.552734…, with a decimal comma and five decimals.
    EXPECT_EQ(d->valueNow()->text(), "91,55273"); // 1000 of 32768 of 3000
    EXPECT_TRUE(d->backBox()->isChecked());
    // 500 in N with 3000 is 500 × 32768 / 3000 = 5461.33, stored as the word 5461.
    d->newValueField()->setText("500");
    d->findChild<QPushButton*>("start")->click();
    EXPECT_FALSE(d->isVisible());
    // Armed: the trigger on n_soll, midway on the rising edge; "Cancel" while it waits.
    EXPECT_EQ(window->settings().triggerLevel, (1000 + 5461 + 1) / 2);
    EXPECT_EQ(window->settings().triggerFlags, GraphSettings::kManualMode);
    EXPECT_EQ(window->startItem()->text(), "Cancel");

    // Up to 8 s for the recording to end on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->recording().running(); }, 8000));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(window->samples().rows[0][0], 1000) << "the response from the step on";
    EXPECT_EQ(window->samples().rows[1][0], 5461);
    // By sample 199, n_ist has nearly reached the new setpoint of 5461.
    EXPECT_GT(window->samples().rows[0][199], 5400);
    EXPECT_EQ(word(kSetpoint), 1000) << "the old value is back";
    MeasurePanel* panel = window->measurePanel();
    ASSERT_TRUE(panel->isVisible());
    QTableWidget* t = panel->table();
    ASSERT_GE(t->columnCount(), 2);
    EXPECT_NE(t->item(Measure::OvershootPercent, 0)->text(), "no step");
    EXPECT_FALSE(t->item(Measure::OvershootPercent, 0)->text().isEmpty());
    // Channel 1 is n_soll, which already holds its new value at sample 0, so it has no edge to
    // measure.
    EXPECT_EQ(t->item(Measure::RiseTime, 1)->text(), "no step"); // the setpoint from sample 0
}

TEST_F(StepTestWindow, RefusesWhatIsNoStepAndCancelledWaitsGoBackToo) {
    StepTestDialog* d = open();
    ASSERT_NE(d, nullptr);
    // Three refusals in a row: the old value itself, 4000 beyond the scaling of 3000, and a name
    // missing from the catalog; each shows a message and leaves the dialog open with nothing
    // written.
    d->newValueField()->setText("91,55273");
    d->findChild<QPushButton*>("start")->click();
    d->newValueField()->setText("4000");
    d->findChild<QPushButton*>("start")->click();
    d->variableField()->setText("nope");
    d->newValueField()->setText("500");
    d->findChild<QPushButton*>("start")->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"no step: 91,55273 is the old value", "4000 is out of range for type N",
                           "unknown variable nope"}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(window->recording().running());
    EXPECT_EQ(word(kSetpoint), 1000);

    // A trigger on a variable that never moves: the wait is cancelled from
    // the menu bar, and the old value goes back.
    d->variableField()->setText("kp_n");
    d->readValueNow();
    d->newValueField()->setText("10");
    d->findChild<QPushButton*>("start")->click();
    // 10 × 32768 / 3000 = 109.2 becomes 109; with kp_n's catalog scaling of 128 it would have been
    // 2560.
    EXPECT_EQ(word(0x0104), 109); // 10 in the trigger slot's N with 3000
    EXPECT_EQ(window->startItem()->text(), "Cancel");
    // Gives the armed wait a moment before "Cancel" is pressed.
    QTest::qWait(50);
    window->startItem()->trigger();
    EXPECT_FALSE(window->recording().running());
    EXPECT_EQ(word(0x0104), 256);
    // SetUp put n_soll in slot 3; the dialog wrote the trigger variable kp_n there, and cancelling
    // leaves it.
    EXPECT_EQ(window->settings().zuord.varname[3], "kp_n");
}

TEST_F(StepTestWindow, OnlyInEngineeringModeAndWithAnOpenPort) {
    // A window built with engineering mode off offers no step test at all.
    shell.engineeringMode = false;
    Tgrafikform plain(shell, &owner);
    EXPECT_EQ(plain.action("steptest"), nullptr);
    shell.engineeringMode = true;
    // Handle 0 counts as a port that is not open, so the action shows a message instead of the
    // dialog.
    shell.handle = 0;
    window->action("steptest")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{"Sio not opened"});
    EXPECT_EQ(window->findChild<StepTestDialog*>(), nullptr);
}

} // namespace
