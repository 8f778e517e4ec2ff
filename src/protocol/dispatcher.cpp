#include "protocol/dispatcher.h"

#include "foundation/wire/wire_codec.h"


namespace torvane {

void Dispatcher::add(quint16 opcode, Decoder decoder) {
    if (m_decoders.size() <= opcode) m_decoders.resize(opcode + 1);
    m_decoders[opcode] = std::move(decoder);
}

bool Dispatcher::handles(quint16 opcode) const {
    return opcode < m_decoders.size() && bool(m_decoders[opcode]);
}

bool Dispatcher::dispatch(QByteArrayView body) const {
    const auto opcode = quint16(DecodeInt(body.first(std::min<qsizetype>(2, body.size()))));
    if (!handles(opcode)) return false;
    try {
        m_decoders[opcode](body);
        return true;
    } catch (...) {
        return false;  // a malformed body costs only its own packet
    }
}

}  // namespace torvane
