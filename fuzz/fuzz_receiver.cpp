// Arbitrary bytes from "the core" through the receive loop and every decoder the
// program registers, inside one connected session per input.
//
// Input: the first byte picks how the rest arrives (bits 0-5: read size, 0 = all at
// once; bit 7: a valid greeting goes first so the decoders are reached quickly). After a
// broken stream the rest arrives whole, on a new session.

#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "program/program.h"
#include "settings/settings.h"
#include "protocol/receiver.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class SilentPrompter : public torvane::Prompter {
public:
    void message(const QString&) override {}
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> askColour(const QColor&) override { return std::nullopt; }
};

class SilentDesktop : public torvane::Desktop {
public:
    void openUrl(const QString&) override {}
    void setClipboardText(const QString&) override {}
    QString clipboardText() const override { return {}; }
};

// Every session creates and removes the server scratch file in the program folder; in
// memory that costs a fraction of what a disk file system's journal does.
QString ProgramFolderTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/fuzz_receiver-XXXXXX");
}

struct World {
    SilentPrompter prompter;
    SilentDesktop desktop;
    torvane::ManualClock clock;
    QTemporaryDir dir{ProgramFolderTemplate()};
    std::unique_ptr<torvane::Program> program;
    const QByteArray greeting = fakecore::coreProtocolLong(41);
};

World* world = nullptr;

// What the program leaves for the event loop's next turn (a list's batched changes, a
// re-sort, the scratch file's gathered writes, deferred deletes) runs where that turn
// would come: after each read, and after a session ends. Left waiting, it would never be
// fuzzed and would pile up from one input to the next.
void TurnEventLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Nearly every input holds refused records; a warning line each would drown the
    // fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("torvane.protocol.warning=false"));
    world = new World;
    // The folder lives in memory: it goes when the run ends (before the application).
    std::atexit([] { delete world; });
    if (!world->dir.isValid()) qFatal("fuzz_receiver: no program folder: %s", qPrintable(world->dir.errorString()));
    world->program = std::make_unique<torvane::Program>(world->prompter, world->desktop, world->clock,
                                                        world->dir.path());
    // Servers without a country would be looked up at the registries over the network;
    // the replies have a target of their own (fuzz_whois_reply).
    world->program->settings().set(torvane::S::displayflags, false);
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
                TurnEventLoop();
                break;
            }
            if (step == torvane::Receiver::Step::Dispatched) continue;
            // A bad first packet or a broken length ends the session and what it had
            // buffered; the rest of the input arrives on a new one, in one read. Read by
            // read, the bytes after a break would end one new session after another, each
            // on its first six bytes, and the input would be spent on connects.
            program.hooks().runDisconnected();
            TurnEventLoop();
            receiver.reset();
            program.hooks().runConnected();
            readSize = 0;
            break;
        }
    }
    program.hooks().runDisconnected();
    TurnEventLoop();
    program.console().clear();
    return 0;
}
