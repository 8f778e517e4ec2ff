#pragma once
// The pieces a console or options test needs, with every command recorded instead of
// sent: a recording sender stands in for the connection.

#include "core_link/core_connection.h"
#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "foundation/clock.h"
#include "foundation/console.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"
#include "support/scripted_prompter.h"

#include <QList>

namespace torvane::test {

struct SentPacket {
    quint16 opcode;
    QByteArray payload;
    bool operator==(const SentPacket&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SentPacket& p) {
    return os << "{" << p.opcode << ", " << p.payload.toHex(' ').constData() << "}";
}

class RecordingSender : public CoreSender {
public:
    bool connected = true;
    QList<SentPacket> sent;
    bool isConnected() const override { return connected; }
    void sendToCore(quint16 opcode, QByteArrayView payload) override {
        if (connected) sent.append({opcode, payload.toByteArray()});
    }
};

struct Rig {
    Settings settings;
    Console console;
    Dispatcher dispatcher;
    LinkHooks hooks;
    ShellState shell;
    ManualClock clock;
    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    RecordingSender sender;
    Commands commands{sender};
    CoreConnection connection{dispatcher, hooks, settings, console, shell, prompter, clock};
};

// A body as the dispatcher gets it: the opcode, then the payload.
inline QByteArray body(quint16 opcode, const QByteArray& payload) { return EncodeInt(2, opcode) + payload; }

inline SentPacket setOption(const QByteArray& name, const QByteArray& value) {
    return {28, WireWriter().string(name).string(value).take()};
}

}  // namespace torvane::test
