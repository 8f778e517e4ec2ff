#pragma once
#include <QByteArrayView>
#include <functional>
#include <vector>

namespace torvane {

// Hands each packet body (opcode + payload) to the decoder that owns its opcode.
// Subsystems register their decoders when the program is put together.
class Dispatcher {
public:
    using Decoder = std::function<void(QByteArrayView body)>;

    void add(quint16 opcode, Decoder decoder);
    bool handles(quint16 opcode) const;
    // Runs the decoder of the body's opcode. A decoder that throws (a record cut short or
    // malformed; decoders check before they change anything) loses its packet and nothing
    // else: the rejection is counted and logged on torvane.protocol. An opcode nobody
    // handles is dropped without a word. Returns whether a decoder ran to its end.
    bool dispatch(QByteArrayView body) const;

    // Records the decoders refused since the program started.
    qint64 rejectedCount() const { return m_rejected; }

private:
    void reject(quint16 opcode, qsizetype length, const char* reason) const;

    std::vector<Decoder> m_decoders;  // indexed by opcode
    // Counting changes nothing a decoder sees, so the const dispatch may do it.
    mutable qint64 m_rejected = 0;
};

}  // namespace torvane
