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
    // Runs the decoder of the body's opcode. A decoder that throws loses its packet and
    // nothing else; an opcode nobody handles is dropped. Returns whether a decoder ran
    // to its end.
    bool dispatch(QByteArrayView body) const;

private:
    std::vector<Decoder> m_decoders;  // indexed by opcode
};

}  // namespace torvane
