#pragma once
// The small text form of a core's messages, for scenario files and tests:
//
//   # a comment; blank lines are skipped
//   send 43 i32:12 s:"name" i64:1000 ip:10.0.0.1 md4:00112233445566778899aabbccddeeff
//   send 47                       a packet without payload
//   raw 0a000000 2b00             bytes as they are, no frame added (spaces allowed)
//   wait-for 5                    until a packet with opcode 5 has come from the program
//   close                         hang up on the program
//   bigcore seed=7 twice clients=10   a big core's login burst (big_core.h), streamed
//   trickle 50                    its state changes, one step per 100 ms (0: endless)
//
// Fields of `send`: i8: i16: i32: i64: (decimal or 0x hex, negative allowed),
// s:"text" (escapes \" \\ \n \r \t \xNN), ip:a.b.c.d, md4:<32 hex digits>,
// strs:["a","b"] (a string list with its count), hex:<bytes>, and
// tag:<type>:"name":<value> (types 0..6; value as number, "text", a.b.c.d or a:b).

#include "fakecore/big_core.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace fakecore {

struct ScenarioStep {
    enum Kind { Send, Raw, WaitFor, Close, BigCore, Trickle };
    Kind kind = Send;
    quint16 opcode = 0;   // Send, WaitFor
    QByteArray bytes;     // Send: the payload; Raw: the bytes
    BigCoreShape shape;   // BigCore; Trickle uses the last BigCore step's shape
    qint64 count = 0;     // Trickle: steps, 0 for endless
    int line = 0;         // in the scenario text, from 1
};

struct ParseResult {
    QList<ScenarioStep> steps;
    QString error;  // empty when the whole text was understood; else "line N: ..."
    bool ok() const { return error.isEmpty(); }
};

ParseResult parseScenario(const QString& text);
// The payload of one `send` line's fields, e.g. `i32:12 s:"x"`; nullopt and *error set
// when a field is not understood.
std::optional<QByteArray> parseFields(const QString& fields, QString* error = nullptr);

}  // namespace fakecore
