/*
 * Keeps a table of decoders indexed by opcode and runs the one a packet body names; an exception
 * from it becomes a counted, logged rejection and a false return.
 */
#include "protocol/dispatcher.h"

#include "foundation/wire/wire_codec.h"
#include "protocol/protocol_log.h"

namespace torvane {

void Dispatcher::add(quint16 opcode, Decoder decoder) {
    // Opcode 5 on an empty table makes six slots; the unfilled ones hold empty functions, which
    // handles() reports as not handled.
    if (m_decoders.size() <= opcode) m_decoders.resize(opcode + 1);
    m_decoders[opcode] = std::move(decoder);
}

bool Dispatcher::handles(quint16 opcode) const {
    return opcode < m_decoders.size() && bool(m_decoders[opcode]);
}

bool Dispatcher::dispatch(QByteArrayView body) const {
    // A body of one byte or none gives DecodeInt just what there is, as first(2) would reach past
    // its end.
    const auto opcode = quint16(DecodeInt(body.first(std::min<qsizetype>(2, body.size()))));
    if (!handles(opcode)) return false;
    try {
        m_decoders[opcode](body);
        return true;
    } catch (const DecodeError& e) {
        reject(opcode, body.size(), e.what());  // our own texts: never a byte of the payload
    } catch (...) {
        reject(opcode, body.size(), "the decoder failed");
    }
    return false;  // a malformed body costs only its own packet
}

void Dispatcher::reject(quint16 opcode, qsizetype length, const char* reason) const {
    ++m_rejected;
    qCWarning(lcProtocol, "rejected opcode %u length %lld: %s", unsigned(opcode), qlonglong(length), reason);
}

}  // namespace torvane
