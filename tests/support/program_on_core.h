#pragma once
// A headless program and its own simulated core on a loopback port, the program's host
// and port pointed at the core. Tests that go through the wire start from this.

#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"

#include <QTemporaryDir>
#include <memory>

namespace torvane::test {

struct ProgramOnCore {
    fakecore::FakeCore core;
    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<Program> program;

    // False when no loopback port could be had.
    bool build() {
        if (!core.listen()) return false;
        program = std::make_unique<Program>(prompter, desktop, clock, dir.path());
        program->settings.set(S::host, "127.0.0.1");
        program->settings.set(S::port, QString::number(core.port()));
        return true;
    }
};

}  // namespace torvane::test
