// Frames straight to the dispatcher of a program that is already logged in: no socket, no
// receiver, no event-loop turn per input, so that thousands of inputs a second reach the
// decoders and the tables they change.
//
// Input: frames as the core sends them (int32 length, opcode, payload); a length beyond
// the input takes what is left, one below 2 ends the input. The program logs in once (the
// greeting and a small big core's burst) and keeps its tables from one input to the next,
// as a session does; it logs in afresh every LoginEvery inputs and whenever a decoder
// ended the session. The event loop turns every TurnEvery inputs. A finding that needs the
// inputs before it does not come back from its own file alone: run the target on the
// corpus it came from.
//
// Besides the sanitizers: the downloads' index of sources answers exactly what the files'
// source lists say, for every listed source after every input, and the other way round
// (every file the index names lists the source) with each turn of the event loop.

#include "core_link/core_connection.h"
#include "downloads/downloads.h"
#include "fakecore/big_core.h"
#include "fakecore/fake_core.h"
#include "program_world.h"

#include <QtEndian>
#include <cstdint>
#include <vector>

namespace {

constexpr int LoginEvery = 5000;
constexpr int TurnEvery = 100;

// The bodies (opcode and payload) of the frames in `stream`.
std::vector<QByteArray> Bodies(const QByteArray& stream) {
    std::vector<QByteArray> bodies;
    for (qsizetype at = 0; at + 6 <= stream.size();) {
        const qsizetype length = qFromLittleEndian<qint32>(stream.constData() + at);
        if (length < 2 || at + 4 + length > stream.size()) break;
        bodies.push_back(stream.mid(at + 4, length));
        at += 4 + length;
    }
    return bodies;
}

struct World : fuzz::ProgramWorld {
    World() : fuzz::ProgramWorld(QStringLiteral("fuzz_dispatch")) {
        fakecore::BigCoreShape shape;
        shape.downloads = 20;
        shape.chunks = 10;
        shape.servers = 20;
        shape.clients = 40;
        shape.results = 10;
        shape.options = 10;
        shape.consoleBytes = 640;
        login = Bodies(fakecore::coreProtocolLong(41) + fakecore::bigCoreBurst(shape));
        QObject::connect(&program->connection(), &torvane::CoreConnection::disconnectedFromCore,
                         [this] { sessionEnded = true; });
    }

    void logIn() {
        if (loggedIn) program->hooks().runDisconnected();
        fuzz::TurnEventLoop();
        program->console().clear();
        program->hooks().runConnected();
        sessionEnded = false;
        const qint64 refused = program->dispatcher().rejectedCount();
        for (const QByteArray& body : login) program->dispatcher().dispatch(body);
        if (program->dispatcher().rejectedCount() != refused) qFatal("fuzz_dispatch: a record of the login was refused");
        fuzz::TurnEventLoop();
        loggedIn = true;
        inputs = 0;
    }

    std::vector<QByteArray> login;
    bool loggedIn = false;
    bool sessionEnded = false;
    int inputs = 0;  // since the last login
};

World* world = nullptr;

void CheckSourceIndex(torvane::FileTable& files, bool bothWays) {
    for (int i = 0; i < files.count(); ++i) {
        const torvane::file_info& file = files.at(i);
        for (const qint32 client : file.sources) {
            if (!files.hasSource(file, client)) qFatal("fuzz_dispatch: file %d lists %d, the index does not", file.num, client);
            if (!bothWays) continue;
            for (const torvane::file_info* other : files.filesWithSource(client))
                if (!other->sources.contains(client))
                    qFatal("fuzz_dispatch: the index has %d as a source of file %d, its list does not", client, other->num);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    world = fuzz::StartWorld<World>(argc, argv);
    world->logIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const torvane::Dispatcher& dispatcher = world->program->dispatcher();
    const char* const bytes = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at + 4 <= size && !world->sessionEnded;) {
        const qint64 length = qFromLittleEndian<qint32>(bytes + at);
        at += 4;
        if (length < 2 || at + 2 > size) break;
        const qsizetype body = qsizetype(std::min<qint64>(length, qint64(size - at)));
        dispatcher.dispatch(QByteArrayView(bytes + at, body));
        at += size_t(body);
    }
    const bool turn = ++world->inputs % TurnEvery == 0;
    CheckSourceIndex(world->program->downloads().files(), turn);
    if (turn) fuzz::TurnEventLoop();
    if (world->sessionEnded || world->inputs >= LoginEvery) world->logIn();
    return 0;
}
