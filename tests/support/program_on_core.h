#pragma once
// A headless program and its own simulated core on a loopback port, the program's host
// and port pointed at the core. Tests that go through the wire start from this; tests of
// the window build the program first and attach the core when they need it.

#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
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

    // A fresh program on the same folder, the core not yet involved.
    void buildProgram() { program = std::make_unique<Program>(prompter, desktop, clock, dir.path()); }
    // The core listens and the program's host and port point at it; false when no
    // loopback port could be had.
    bool attachCore() {
        if (!core.listen()) return false;
        program->settings().set(S::host, "127.0.0.1");
        program->settings().set(S::port, QString::number(core.port()));
        return true;
    }
    // The core listens and config.ini names it, so start-up reads it and the start-up
    // timer connects (no first run); false when no loopback port could be had or the file
    // could not be written.
    bool configureCoreForStartUp() {
        if (!core.listen()) return false;
        QFile config(QDir(dir.path()).filePath(QStringLiteral("config.ini")));
        if (!config.open(QIODevice::WriteOnly)) return false;
        const QByteArray text = QStringLiteral("[cfg]\nserver=127.0.0.1\nport=%1\n").arg(core.port()).toUtf8();
        return config.write(text) == text.size();
    }
    // Both; false when no loopback port could be had.
    bool build() {
        buildProgram();
        return attachCore();
    }
};

}  // namespace torvane::test
