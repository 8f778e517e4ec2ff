#include "protocol/dispatcher.h"

#include "foundation/wire/wire_codec.h"
#include "protocol/protocol_log.h"

namespace torvane {

namespace {
quint16 OpcodeOf(QByteArrayView body) { return quint16(DecodeInt(body.first(std::min<qsizetype>(2, body.size())))); }
}  // namespace

void Dispatcher::add(quint16 opcode, Decoder decoder) {
    if (m_decoders.size() <= opcode) m_decoders.resize(opcode + 1);
    // A warm-up registered before stays.
    Entry& e = m_decoders[opcode];
    e.decoder = std::move(decoder);
    e.staged = {};
}

void Dispatcher::addWarmUp(quint16 opcode, WarmUp warmUp) {
    if (m_decoders.size() <= opcode) m_decoders.resize(opcode + 1);
    m_decoders[opcode].warmUp = std::move(warmUp);
}

void Dispatcher::warmUp(QByteArrayView body) const {
    const quint16 opcode = OpcodeOf(body);
    if (opcode < m_decoders.size() && m_decoders[opcode].warmUp) m_decoders[opcode].warmUp(body);
}

void Dispatcher::addStages(quint16 opcode, Stages stages) {
    // Run whole, for dispatch(): both stages at once.
    add(opcode, [read = stages.read, apply = stages.apply](QByteArrayView body) { apply(*read(body)); });
    m_decoders[opcode].staged = std::move(stages);
}

bool Dispatcher::handles(quint16 opcode) const {
    return opcode < m_decoders.size() && bool(m_decoders[opcode].decoder);
}

bool Dispatcher::readsAhead(quint16 opcode) const {
    return opcode < m_decoders.size() && bool(m_decoders[opcode].staged.read);
}

const Dispatcher::Entry* Dispatcher::entry(QByteArrayView body) const {
    const quint16 opcode = OpcodeOf(body);
    return handles(opcode) ? &m_decoders[opcode] : nullptr;
}

template <class Run>
bool Dispatcher::guarded(QByteArrayView body, Run run) const {
    try {
        run();
        return true;
    } catch (const DecodeError& e) {
        reject(OpcodeOf(body), body.size(), e.what());  // our own texts: never a byte of the payload
    } catch (...) {
        reject(OpcodeOf(body), body.size(), "the decoder failed");
    }
    return false;  // a malformed body costs only its own packet
}

bool Dispatcher::dispatch(QByteArrayView body) const {
    const Entry* e = entry(body);
    return e && guarded(body, [&] { e->decoder(body); });
}

Dispatcher::ReadAhead Dispatcher::readAhead(QByteArrayView body) const {
    const quint16 opcode = OpcodeOf(body);
    if (!readsAhead(opcode)) return nullptr;
    // Refusals are counted and logged when the packet's turn comes, in order.
    try {
        return m_decoders[opcode].staged.read(body);
    } catch (const DecodeError& e) {
        return std::make_unique<Refusal>(e.what());
    } catch (...) {
        return std::make_unique<Refusal>("the decoder failed");
    }
}

bool Dispatcher::dispatchRead(QByteArrayView body, ReadAhead& read) const {
    const Entry* e = entry(body);
    if (!e) return false;
    // Not staged, or not read ahead after all: run whole.
    if (!e->staged.apply || !read) return guarded(body, [&] { e->decoder(body); });
    if (read->refused) {
        reject(OpcodeOf(body), body.size(), static_cast<const Refusal&>(*read).reason.c_str());
        return false;
    }
    return guarded(body, [&] { e->staged.apply(*read); });
}

void Dispatcher::reject(quint16 opcode, qsizetype length, const char* reason) const {
    ++m_rejected;
    qCWarning(lcProtocol, "rejected opcode %u length %lld: %s", unsigned(opcode), qlonglong(length), reason);
}

}  // namespace torvane
