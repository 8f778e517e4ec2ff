// Arbitrary bytes from "the core" through the receive loop and every decoder the
// program registers, inside one connected session per input.
//
// Input: the first byte picks how the rest arrives (bits 0-5: read size, 0 = all at
// once; bit 7: a valid greeting goes first so the decoders are reached quickly). After a
// broken stream the rest arrives whole, on a new session.

#include "fakecore/fake_core.h"
#include "program_world.h"
#include "protocol/receiver.h"

#include <cstdint>

namespace {

struct World : fuzz::ProgramWorld {
    World() : fuzz::ProgramWorld(QStringLiteral("fuzz_receiver")) {}
    const QByteArray greeting = fakecore::coreProtocolLong(41);
};

World* world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    world = fuzz::StartWorld<World>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    torvane::Program& program = *world->program;
    const int chunk = data[0] & 0x3f;
    const bool greet = data[0] & 0x80;
    const QByteArray input = (greet ? world->greeting : QByteArray())
                             + QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    torvane::Receiver receiver;
    receiver.reset();
    program.hooks().runConnected();
    qsizetype fed = 0;
    qsizetype readSize = chunk;
    while (fed < input.size()) {
        const qsizetype n = readSize == 0 ? input.size() - fed : std::min<qsizetype>(readSize, input.size() - fed);
        receiver.append(QByteArrayView(input).sliced(fed, n));
        fed += n;
        for (;;) {
            const auto step = receiver.next(program.dispatcher());
            if (step == torvane::Receiver::Step::NeedMore) {
                fuzz::TurnEventLoop();
                break;
            }
            if (step == torvane::Receiver::Step::Dispatched) continue;
            // A bad first packet or a broken length ends the session and what it had
            // buffered; the rest of the input arrives on a new one, in one read. Read by
            // read, the bytes after a break would end one new session after another, each
            // on its first six bytes, and the input would be spent on connects.
            program.hooks().runDisconnected();
            fuzz::TurnEventLoop();
            receiver.reset();
            program.hooks().runConnected();
            readSize = 0;
            break;
        }
    }
    program.hooks().runDisconnected();
    fuzz::TurnEventLoop();
    program.console().clear();
    return 0;
}
