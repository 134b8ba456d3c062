#pragma once

#include "line/lineengine.h"
#include "tests/testshell.h"

// A test shell whose windows' work runs on a line engine, as the main
// window runs it, with the project in folder (ending in "/"), in
// engineering mode.
class EngineShell : public TestShell {
  public:
    EngineShell(line::LineEngine& e, const QString& folder) : engine(&e) {
        handle = e.openResult();
        start = project = folder;
        engineeringMode = true;
    }
    line::LineEngine* engine;
    void lineRun(QObject* receiver, LineWork work) override {
        engine->run<std::function<void()>>(receiver, std::move(work),
                                           [](std::function<void()> shown) { shown(); });
    }
};
