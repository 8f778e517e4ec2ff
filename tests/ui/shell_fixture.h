#pragma once
// A program and its main window, headless, on the program-on-core set-up (the core is
// only attached by the connected variant). Column settings go to Qt's test locations.

#include "support/program_on_core.h"
#include "support/test_support.h"
#include "ui/main_window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace torvane::test {

class ShellTest : public ::testing::Test, protected ProgramOnCore {
protected:
    void SetUp() override {
        buildProgram();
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

    std::unique_ptr<MainWindow> window;
};

// The same, linked to a simulated core through the File menu, handshake done and the
// packets of the handshake forgotten.
class ConnectedShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(attachCore());
        window->action("Connecttocore1")->trigger();
        ASSERT_TRUE(waitUntil([&] { return program->shell().viewsEnabled(); }));
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
        core.clearReceived();
    }
};

}  // namespace torvane::test
