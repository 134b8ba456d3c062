/*
 * Each trend window test gets a temporary project folder, a pseudo-terminal simulator opened
 * through kestro_init at 115200 baud, and a TestShell that points at both. The dialogs are
 * scripted so no test waits on a real dialog. make() relies on SetUp having filled the shell, and
 * it builds a shown Ttrendform owned by owner and rooted in the project folder.
 */
#pragma once

#include "comm/kestro.h"
#include "common/scripteddialogs.h"
#include "sim/ptysim.h"
#include "tests/testshell.h"
#include "trend/ttrendform.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A trend window offscreen in engineering mode, in a temporary project,
// reading the in-process simulator through the real library.
class TrendWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Both paths end in "/" because the log tests compare dialog folders against
        // shell.project.
        shell.start = dir.path() + "/";
        shell.project = shell.start;
        shell.engineeringMode = true;
        handle = kestro_init(sim.path().c_str(), 115200);
        ASSERT_GT(handle, 0);
        shell.handle = handle;
        // The result is not asserted, so a test still runs when all five synchronisation tries
        // fail.
        for (int i = 0; i < 5 && kestro_synchronisation(handle) != KESTRO_OK; ++i) {
        }
    }
    void TearDown() override { kestro_close(handle); }

    std::unique_ptr<Ttrendform> make(const QString& name = "trend1") {
        auto w = std::make_unique<Ttrendform>(shell, &owner);
        w->setObjectName(name);
        w->setWindowTitle("trend window1");
        w->setWindowFolder(shell.project);
        w->show();
        return w;
    }

    QTemporaryDir dir;
    ctrlsim::PtySimulator sim;
    int32_t handle = 0;
    TestShell shell;
    ScriptedDialogs dialogs;
    QWidget owner;
};
