#pragma once
// A program and its main window, headless, with a scripted prompter, a recording
// desktop and a manual clock.

#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "ui/main_window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace torvane::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = std::make_unique<Program>(prompter, desktop, clock, dir.path());
        window = std::make_unique<MainWindow>(*program);
    }
    void TearDown() override {
        window.reset();
        program.reset();
    }
    template <typename T>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }

    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainWindow> window;
};

// The same, linked to a simulated core through the File menu, handshake done and the
// packets of the handshake forgotten.
class ConnectedShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(core.listen());
        program->settings.set(S::host, "127.0.0.1");
        program->settings.set(S::port, QString::number(core.port()));
        window->action("Connecttocore1")->trigger();
        ASSERT_TRUE(waitUntil([&] { return program->shell.viewsEnabled(); }));
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
        core.clearReceived();
    }
    fakecore::FakeCore core;
};

}  // namespace torvane::test
