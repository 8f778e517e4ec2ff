#pragma once
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace torvane {

// Hands each packet body (opcode + payload) to the decoder that owns its opcode.
// Subsystems register their decoders when the program is put together.
//
// The busiest opcodes of a login are decoded in two stages: `read` makes a record from
// the body and touches nothing else, so it may run ahead on another thread while earlier
// packets are still being applied; `apply` then takes the record into the program, in
// arrival order, on the thread that owns the tables.
class Dispatcher {
public:
    using Decoder = std::function<void(QByteArrayView body)>;

    // A record read ahead, to be applied later. Records of any type travel as this.
    struct Record {
        virtual ~Record() = default;
        // Where applying the record starts reading: the record, or what it holds.
        virtual const void* payload() const { return this; }
        bool refused = false;  // a Refusal
    };
    // What reading a body ahead gave: a record, a Refusal, or nothing (not staged).
    using ReadAhead = std::unique_ptr<Record>;
    struct Refusal : Record {
        explicit Refusal(std::string why) : reason(std::move(why)) { refused = true; }
        std::string reason;  // our own texts: never a byte of the payload
    };

    void add(quint16 opcode, Decoder decoder);
    // `read` must be safe to run on another thread while the program runs: it may use
    // the body and constant data only. It throws DecodeError for a malformed body.
    template <class R>
    void addStaged(quint16 opcode, std::function<R(QByteArrayView)> read, std::function<void(R&&)> apply);

    // A hint for a packet whose opcode is not staged, run a few packets before its turn on
    // the thread that applies them: it asks this processor's cache for the table entries
    // the decoder will touch, which then travel while the packets before it are applied.
    // It may read the tables and must change nothing; a body it cannot read it ignores.
    using WarmUp = std::function<void(QByteArrayView body)>;
    void addWarmUp(quint16 opcode, WarmUp warmUp);
    void warmUp(QByteArrayView body) const;

    bool handles(quint16 opcode) const;
    bool readsAhead(quint16 opcode) const;
    // Runs the decoder of the body's opcode (both stages of a staged one). A decoder that
    // throws (a record cut short or malformed; decoders check before they change anything)
    // loses its packet and nothing else: the rejection is counted and logged on
    // torvane.protocol. An opcode nobody handles is dropped without a word. Returns whether
    // a decoder ran to its end.
    bool dispatch(QByteArrayView body) const;

    // The first stage of a staged opcode, safe on any thread; an empty result for others.
    ReadAhead readAhead(QByteArrayView body) const;
    // Finishes a body whose first stage ran ahead (`read` is what readAhead gave), or
    // dispatches it whole when its opcode is not staged. Same outcome as dispatch().
    bool dispatchRead(QByteArrayView body, ReadAhead& read) const;

    // Records the decoders refused since the program started.
    qint64 rejectedCount() const { return m_rejected; }

private:
    template <class R>
    struct Held : Record {
        explicit Held(R&& v) : value(std::move(v)) {}
        const void* payload() const override {
            if constexpr (requires { value.get(); }) return value.get();
            else return &value;
        }
        R value;
    };
    struct Stages {
        std::function<std::unique_ptr<Record>(QByteArrayView)> read;
        std::function<void(Record&)> apply;
    };
    struct Entry {
        Decoder decoder;
        Stages staged;  // empty unless the opcode is staged
        WarmUp warmUp;  // may be empty
    };

    void addStages(quint16 opcode, Stages stages);
    const Entry* entry(QByteArrayView body) const;
    template <class Run>
    bool guarded(QByteArrayView body, Run run) const;
    void reject(quint16 opcode, qsizetype length, const char* reason) const;

    std::vector<Entry> m_decoders;  // indexed by opcode
    // Counting changes nothing a decoder sees, so the const dispatch may do it.
    mutable qint64 m_rejected = 0;
};

template <class R>
void Dispatcher::addStaged(quint16 opcode, std::function<R(QByteArrayView)> read, std::function<void(R&&)> apply) {
    addStages(opcode, Stages{
                          [read = std::move(read)](QByteArrayView body) -> std::unique_ptr<Record> {
                              return std::make_unique<Held<R>>(read(body));
                          },
                          [apply = std::move(apply)](Record& record) {
                              apply(std::move(static_cast<Held<R>&>(record).value));
                          },
                      });
}

}  // namespace torvane
