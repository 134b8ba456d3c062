#pragma once

#include "common/zorlerror.h"

#include <QString>
#include <functional>

// Runs an event handler. Any std::exception ends the handler and its text is
// shown with dialogs().message(); the program goes on. Returns false when the
// handler failed. Every slot that can fail goes through here, so nothing is
// thrown through Qt's event loop.
bool guarded(const std::function<void()>& handler);
