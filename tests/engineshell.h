#pragma once

#include "line/lineengine.h"
#include "tests/testshell.h"

// A test shell whose windows' work runs on a line engine, as the main
// window runs it.
class EngineShell : public TestShell {
  public:
    line::LineEngine* engine = nullptr;
    void lineRun(QObject* receiver, LineWork work) override {
        engine->run<std::function<void()>>(receiver, std::move(work),
                                           [](std::function<void()> shown) { shown(); });
    }
};
