#pragma once
// The receive side of the core link without the socket: bytes go in, whole packets are
// cut off the front in arrival order and handed to the dispatcher one at a time.

#include "protocol/dispatcher.h"
#include "protocol/frame_run.h"

#include <QByteArray>
#include <QList>

namespace torvane {

class Receiver {
public:
    // Packets longer than this are taken for a broken stream rather than buffered.
    static constexpr qint32 MaxPacketLength = 64 * 1024 * 1024;
    // The first packet must be CoreProtocol: opcode 0 with one int32 (version 10/11
    // cores) or three (current cores). Anything else is not a GUI port.
    static constexpr qint32 MinFirstPacketLength = 6;
    static constexpr qint32 MaxFirstPacketLength = 1024;

    enum class Step {
        NeedMore,        // fewer than 6 bytes, or the packet is not complete yet
        Dispatched,      // one packet was cut and handed on (whether or not a decoder ran)
        BadFirstPacket,  // the peer does not speak the GUI protocol
        BrokenLength,    // a length field below 2, negative or above MaxPacketLength
    };

    // Empty buffer, no bytes counted, first packet expected again. The activity phase
    // is left alone: the spinner keeps turning across connections.
    void reset();
    void append(QByteArrayView bytes);
    // Room for `n` more bytes at the end of the buffer, filled in place and then handed
    // over with appended(k) for the k <= n bytes written: a socket's bytes are copied
    // once, straight into the buffer, which keeps its memory from one read to the next
    // unless runs cut from it still hold it (see cutRun).
    char* appendSpace(qsizetype n);
    void appended(qsizetype k);
    // One pass of the cutting loop: advances the activity phase whenever at least 6 bytes
    // wait, then cuts and dispatches the front packet if it is complete.
    Step next(const Dispatcher& dispatcher);
    // Cuts whole packets off the front (length fields included), as many as fit in `room`
    // bytes, to be dispatched later in the same order (DecodeAhead). The run shares the
    // buffer: nothing is copied, and the next read goes to a fresh buffer that takes only
    // the bytes not cut yet; its memory is that of an earlier buffer whose runs are all
    // gone, when there is one (new memory costs a page fault per 4 KB, and a burst's reads
    // bring tens of megabytes). Stops at what next() must handle itself: the first packet
    // of a session, a broken length field, a packet not complete yet or one larger than
    // `room`.
    // An empty run when nothing was cut.
    FrameRun cutRun(qsizetype room);

    qsizetype buffered() const { return m_buffer.size() - m_head; }
    // Memory of the buffer. Up to KeptCapacity is kept between reads (what the reads of a
    // burst fill, with room to spare); a huge packet's goes back once it is cut.
    qsizetype heldBytes() const { return m_buffer.capacity(); }
    static constexpr qsizetype KeptCapacity = 16 * 1024 * 1024;
    // Buffers left to runs, kept to be used again once the runs are gone: at most this
    // many, of at most LentCapacity bytes each (larger ones go back when their runs do).
    static constexpr qsizetype MaxLent = 8;
    static constexpr qsizetype LentCapacity = 1024 * 1024;
    qsizetype lentBytes() const;
    // Bytes the front packet needs in all (length field included) once its length field
    // has arrived and is sane; 0 otherwise.
    qsizetype frontPacketSize() const;
    qint32 receivedBytes() const { return m_receivedBytes; }
    bool firstPacketPending() const { return m_firstPacketPending; }
    float activityPhase() const { return m_activityPhase; }
    // Index into the four spinner characters: the phase to the nearest integer.
    int spinnerIndex() const;
    qint32 lastLength() const { return m_lastLength; }  // length field of the last pass

private:
    void advancePhase();
    void dropCut();  // forgets the bytes already cut, when they are half the buffer or more
    // When the buffer is shared, goes on in a fresh one of `room` bytes holding only the
    // bytes not cut yet.
    void leaveSharedBuffer(qsizetype room);
    // An empty buffer with room for `room` bytes: a lent one no run holds any more, or new.
    QByteArray spareBuffer(qsizetype room);
    // While a decoder reads a body out of the buffer, whatever would move or free the
    // buffer first keeps the bytes it had (shared, so the buffer itself goes on alone).
    void holdWhileDispatching();

    QByteArray m_buffer;
    qsizetype m_head = 0;  // bytes at the front already cut
    qsizetype m_filled = 0;  // while appendSpace's room is out: the bytes before it
    int m_dispatching = 0;   // decoders running (one inside another's event loop counts too)
    QList<QByteArray> m_held;  // the bytes they read, when the buffer changed under them
    QList<QByteArray> m_lent;  // buffers left to runs, oldest first
    qint32 m_receivedBytes = 0;
    bool m_firstPacketPending = false;
    float m_activityPhase = 0;
    qint32 m_lastLength = 0;
};

}  // namespace torvane
