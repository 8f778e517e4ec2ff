/*
 * Connects a whole program to a simulated core on the local machine and compares the exact bytes
 * the core receives during login.
 */
#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

TEST(HandshakeSmoke, CurrentCoreGetsVersion11ThenPassword) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    test::ScriptedPrompter prompter;
    test::RecordingDesktop desktop;
    ManualClock clock;
    QTemporaryDir dir;
    Program program(prompter, desktop, clock, dir.path());
    program.settings.set("host", "127.0.0.1");
    program.settings.set("port", QString::number(core.port()));
    program.settings.set("pass", "secret");
    program.connection().connectToCore();
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
    // The first length is 6, a two-byte opcode and a four-byte version; the second is 10, an
    // opcode, a two-byte string length and six letters.
    EXPECT_EQ(core.receivedBytes(), test::hex("06 00 00 00 00 00 0b 00 00 00  0a 00 00 00 05 00 06 00") + "secret");
    EXPECT_TRUE(program.console.contains("Torvane using GUI Protocol Version: 11"));
}
