#pragma once
// A whole program without a window or a core: a scripted prompter, a recording desktop,
// a manual clock and a program folder of its own. Tests of one subsystem that need the
// program's wiring (dispatcher, lists, settings) start from this.

#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"

#include <QTemporaryDir>

namespace torvane::test {

struct HeadlessProgram {
    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    Program program{prompter, desktop, clock, dir.path()};
};

}  // namespace torvane::test
