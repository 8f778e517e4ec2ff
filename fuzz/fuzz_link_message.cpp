// Arbitrary messages on the link port through the decoder the listener uses and the
// handler the program gives every decoded link. Checks the message bounds, that a
// decoded message encodes back to the same bytes, and what each kind may do: only a
// file or server link reaches the core (one command), only a file link the manager,
// any other kind (or a link with a line break) neither; and whatever the manager took
// survives its list file.
//
// Input: the first byte sets the scene (bit 0: connected to the core, bit 1: "send ed2k
// links to the core" ticked); the rest is the message as it arrived.

#include "links/link_handler.h"
#include "links/link_kind.h"
#include "links/link_list_file.h"
#include "links/link_manager_list.h"
#include "links/link_message.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace torvane;

namespace {

class CountingCore : public CoreSender {
public:
    bool isConnected() const override { return connected; }
    void sendToCore(quint16, QByteArrayView) override { ++sent; }
    bool connected = false;
    int sent = 0;
};

struct World {
    CountingCore core;
    LinkManagerList manager;
    bool sendEd2k = false;
    LinkHandler handler{core, manager, {[](const QString&) {}, [](const QString&) {}, [this] { return sendEd2k; }}};
};

World* world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArrayView message(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto decoded = DecodeLinkMessage(message);
    const bool fits = message.size() >= 4 && message.size() <= MaxLinkMessageBytes;
    if (decoded.has_value() != fits) std::abort();
    if (!decoded) return 0;
    if (EncodeLinkMessage(decoded->kind, decoded->link) != message) std::abort();

    // A boot link with a usable host and port starts a look-up on the network; that is
    // no part of reading the message, and a fuzzer must not send pings.
    if (decoded->kind == FhaBootLink) {
        const FhaBootTarget target = ParseFhaBootLink(DecodeEncodedBars(decoded->link));
        if (target.port && target.hostIsValid) return 0;
    }

    World& w = *world;
    w.core.connected = data[0] & 1;
    w.core.sent = 0;
    w.sendEd2k = data[0] & 2;
    w.manager.replaceAll({});
    w.handler.HandleLink(decoded->kind, decoded->link);

    const QByteArray link = DecodeEncodedBars(decoded->link);
    // A link with a line break is refused whatever its kind.
    const qint32 kind = link.contains('\n') || link.contains('\r') ? 0 : decoded->kind;
    switch (kind) {
    case Ed2kFileLink:
        if (w.sendEd2k && w.core.connected) {
            if (w.core.sent != 1 || w.manager.rowCount() != 0) std::abort();
        } else if (w.core.sent != 0 || w.manager.links() != QList<QByteArray>{link}) {
            std::abort();
        }
        break;
    case Ed2kServerLink:
        if (w.core.sent != 1 || w.manager.rowCount() != 0) std::abort();
        break;
    default:
        if (w.core.sent != 0 || w.manager.rowCount() != 0) std::abort();
    }
    // What the manager holds is saved in default.lst at shut-down and read back at the
    // next start: it must come back as the same entries.
    if (ParseLinkList(FormatLinkList(w.manager.links())) != w.manager.links()) std::abort();
    return 0;
}
