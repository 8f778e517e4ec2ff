#pragma once
// A program connected to the simulated core, for tests that go through the wire.

#include "downloads/file_bodies.h"
#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "program/program.h"
#include "support/program_on_core.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace torvane::test {

class LinkedProgram : public ProgramOnCore {
public:
    bool start() {
        if (!build()) return false;
        program->connection().connectToCore();
        // Version and password have arrived: the session is up.
        return waitUntil([&] { return core.received().size() >= 2; });
    }

    ReportList& list(const char* name) { return program->lists().get(name); }
    Downloads& downloads() { return program->downloads(); }

    void send(quint16 op, const QByteArray& payload) { core.send(op, payload); }
    void sendFile(const FileInfoBody& b) { send(opcode::FileInfo, b.payload()); }

    // Sends a marker file and waits until it shows: everything sent before has been handled.
    bool settle() {
        FileInfoBody marker;
        marker.num = 900000 + ++m_marks;
        marker.state = 9;  // a state that changes no list: the file only enters the table
        sendFile(marker);
        return waitUntil([&] { return program->downloads().files().find(marker.num) != nullptr; });
    }

    QList<fakecore::Packet> sentAfterSettle(quint16 op) {
        // Commands go out synchronously; one more round trip makes sure they arrived.
        const auto before = core.receivedWith(opcode::RefreshUploads).size();
        program->commands().RefreshUploads();
        waitUntil([&] { return core.receivedWith(opcode::RefreshUploads).size() > before; });
        return core.receivedWith(op);
    }

private:
    int m_marks = 0;
};

}  // namespace torvane::test
