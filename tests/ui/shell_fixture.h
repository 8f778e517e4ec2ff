#pragma once
// A program and its main window, headless, with a scripted prompter, a recording
// desktop and a manual clock. Column settings go to Qt's test locations.

#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "ui/main_window.h"

#include <QStandardPaths>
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
        QStandardPaths::setTestModeEnabled(true);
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

}  // namespace torvane::test
