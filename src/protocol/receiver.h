#pragma once
// The receive side of the core link without the socket: bytes go in, whole packets are
// cut off the front in arrival order and handed to the dispatcher one at a time.

#include "protocol/dispatcher.h"

#include <QByteArray>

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
    // once, straight into the buffer.
    char* appendSpace(qsizetype n);
    void appended(qsizetype k);
    // One pass of the cutting loop: advances the activity phase whenever at least 6 bytes
    // wait, then cuts and dispatches the front packet if it is complete.
    Step next(const Dispatcher& dispatcher);

    qsizetype buffered() const { return m_buffer.size() - m_head; }
    // Memory of the buffer. Up to KeptCapacity is kept between reads (what the reads of a
    // burst fill, with room to spare); a huge packet's goes back once it is cut.
    qsizetype heldBytes() const { return m_buffer.capacity(); }
    static constexpr qsizetype KeptCapacity = 16 * 1024 * 1024;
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
    void dropCut();  // forgets the bytes already cut, when they are half the buffer or more

    QByteArray m_buffer;
    qsizetype m_head = 0;    // bytes at the front already cut
    qsizetype m_filled = 0;  // while appendSpace's room is out: the bytes before it
    qint32 m_receivedBytes = 0;
    bool m_firstPacketPending = false;
    float m_activityPhase = 0;
    qint32 m_lastLength = 0;
};

}  // namespace torvane
