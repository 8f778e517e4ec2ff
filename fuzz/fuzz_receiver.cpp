// Arbitrary bytes from "the core" through the receive loop and every decoder the
// program registers, inside one connected session per input.
//
// Input: the first byte picks how the rest arrives (bits 0-5: read size, 0 = all at
// once; bit 7: a valid greeting goes first so the decoders are reached quickly).

#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "program/program.h"
#include "settings/settings.h"
#include "protocol/receiver.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdint>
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

struct World {
    SilentPrompter prompter;
    SilentDesktop desktop;
    torvane::ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<torvane::Program> program;
};

World* world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Nearly every input holds refused records; a warning line each would drown the
    // fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("torvane.protocol.warning=false"));
    world = new World;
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
    const QByteArray input = (greet ? fakecore::coreProtocolLong(41) : QByteArray())
                             + QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    torvane::Receiver receiver;
    receiver.reset();
    program.hooks().runConnected();
    qsizetype fed = 0;
    while (fed < input.size()) {
        const qsizetype n = chunk == 0 ? input.size() - fed : std::min<qsizetype>(chunk, input.size() - fed);
        receiver.append(QByteArrayView(input).sliced(fed, n));
        fed += n;
        for (;;) {
            const auto step = receiver.next(program.dispatcher());
            if (step == torvane::Receiver::Step::NeedMore) break;
            if (step == torvane::Receiver::Step::Dispatched) continue;
            // A bad first packet or a broken length ends the session; the rest of the
            // input arrives on a new one.
            program.hooks().runDisconnected();
            receiver.reset();
            program.hooks().runConnected();
            break;
        }
    }
    program.hooks().runDisconnected();
    program.console().clear();
    return 0;
}
