#pragma once
// A headless program wired to a simulated core on a loopback port.

#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/program_on_core.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace torvane::test {

class LinkTest : public ::testing::Test, protected ProgramOnCore {
protected:
    void SetUp() override {
        ASSERT_TRUE(build());
        program->settings().set(S::pass, "secret");
        program->console().clear();  // the console's greeting lines are not what these tests watch
    }

    CoreConnection& link() { return program->connection(); }
    Console& console() { return program->console(); }

    // Connects and waits until the program has answered the greeting with its password.
    bool handshake() {
        const int before = int(core.receivedWith(5).size());
        link().connectToCore();
        return waitUntil([&] { return core.receivedWith(5).size() > before; });
    }
    bool waitDisconnected() {
        return waitUntil([&] { return !link().isConnected() && count("Disconnected from core.") > 0; });
    }
    int count(const QString& line) const { return int(program->console().lines().count(line)); }

    // A port on which nothing listens.
    static quint16 deadPort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const quint16 port = s.serverPort();
        s.close();
        return port;
    }
};

}  // namespace torvane::test
