#pragma once

#include "trend/logopener.h"
#include "trend/ttrendform.h"

#include <QTest>

// Lets the event loop run until the window's "Open log..." has its outcome;
// false if it is still reading after 30 s.
inline bool waitForLog(const Ttrendform& w) {
    for (int i = 0; i < 3000 && w.logOpener()->busy(); ++i)
        QTest::qWait(10);
    return !w.logOpener()->busy();
}
