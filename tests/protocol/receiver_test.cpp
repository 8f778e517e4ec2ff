// The cutting loop without a socket: framing, the first-packet rule, broken lengths,
// dropped packets and the activity phase.

#include "fakecore/fake_core.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/receiver.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace torvane;
using test::hex;

namespace {

// The body is an owned copy. A handler gets a view that is meant for the time of the call, while
// the tests compare bodies after later packets have been cut.
struct Seen {
    quint16 opcode;
    QByteArray body;
};

// A dispatcher that records every body handed to a few opcodes.
struct Recorder {
    // The handlers registered below capture this, so a Recorder has to stay at the address where
    // it was built. Tests pass the dispatcher on by reference and never copy the Recorder.
    Dispatcher dispatcher;
    QList<Seen> seen;
    explicit Recorder(std::initializer_list<quint16> opcodes = {0, 19, 46, 200}) {
        // The opcode is captured by value because the loop variable is gone by the time a packet
        // arrives. Opcodes missing from the list, such as 43 and 44, stay free for a test's own
        // handlers.
        for (quint16 op : opcodes)
            dispatcher.add(op, [this, op](QByteArrayView body) { seen.append({op, body.toByteArray()}); });
    }
};

// Runs passes until the receiver needs more bytes; returns the last step.
Receiver::Step drain(Receiver& r, const Dispatcher& d) {
    // A broken length or a bad first packet ends the loop just as NeedMore does, so callers
    // compare the returned step to tell a drained buffer from a stopped stream.
    Receiver::Step step;
    while ((step = r.next(d)) == Receiver::Step::Dispatched) {}
    return step;
}

// Gives a receiver whose first-packet check is already passed, so that later packets may have
// other opcodes and sizes. The greeting takes 10 bytes, which stay in receivedBytes(), and a
// Recorder notes it as its first entry. Tests that count packets therefore clear seen afterwards.
Receiver connectedReceiver(const Dispatcher& d) {
    Receiver r;
    r.reset();
    r.append(fakecore::coreProtocolShort(11));
    EXPECT_EQ(r.next(d), Receiver::Step::Dispatched);
    return r;
}

}  // namespace

TEST(Receiver, PacketSplitAtEveryByteIsDispatchedOnceWhenComplete) {
    // 4 length bytes, 2 opcode bytes and 12 payload bytes make 18. The cuts 1 to 17 thus fall
    // inside the length field, inside the opcode, inside the payload and on the borders between
    // them.
    const QByteArray packet = FramePacket(46, hex("0c 00 00 00 e8 03 00 00 00 00 00 00"));
    for (qsizetype cut = 1; cut < packet.size(); ++cut) {
        Recorder rec;
        Receiver r = connectedReceiver(rec.dispatcher);
        rec.seen.clear();
        r.append(packet.left(cut));
        EXPECT_EQ(drain(r, rec.dispatcher), Receiver::Step::NeedMore) << "cut at " << cut;
        EXPECT_TRUE(rec.seen.isEmpty()) << "cut at " << cut;
        r.append(packet.mid(cut));
        // The drain cuts the completed packet and then runs once more on an empty buffer, which is
        // why a success also ends in NeedMore.
        EXPECT_EQ(drain(r, rec.dispatcher), Receiver::Step::NeedMore);
        ASSERT_EQ(rec.seen.size(), 1) << "cut at " << cut;
        EXPECT_EQ(rec.seen[0].body, packet.mid(4)) << "the body is the opcode and the payload";
        EXPECT_EQ(r.buffered(), 0);
    }
}

TEST(Receiver, SeveralPacketsInOneReadComeOutInOrder) {
    Recorder rec;
    Receiver r = connectedReceiver(rec.dispatcher);
    rec.seen.clear();
    const QByteArray burst = FramePacket(19, WireWriter().string("one").bytes()) + FramePacket(200, {})
                             + FramePacket(46, hex("01 00 00 00")) + FramePacket(19, WireWriter().string("two").bytes());
    r.append(burst);
    EXPECT_EQ(drain(r, rec.dispatcher), Receiver::Step::NeedMore);
    ASSERT_EQ(rec.seen.size(), 4);
    // 13 00 is opcode 19 in little-endian order and 03 00 the 16-bit length that the writer puts
    // before the string. The frame's own 4-byte length is not part of the body.
    EXPECT_EQ(rec.seen[0].body, hex("13 00 03 00") + "one");
    EXPECT_EQ(rec.seen[1].body, hex("c8 00")) << "a packet without payload: length field 2";
    EXPECT_EQ(rec.seen[2].opcode, 46);
    EXPECT_EQ(rec.seen[3].body, hex("13 00 03 00") + "two");
}

// Reads filled in place (as the socket fills them): a read shorter than its room, an empty
// one, and reads that end inside a packet or exactly at its end, many times over.
TEST(Receiver, BytesFilledInPlaceAreCutLikeAppendedOnes) {
    Recorder rec;
    Receiver r = connectedReceiver(rec.dispatcher);
    rec.seen.clear();
    QByteArray stream;
    // Text lengths run from 0 to 49 and the letter changes with each packet, so a lost, doubled or
    // swapped packet shows up in the comparison at the end.
    for (int i = 0; i < 300; ++i) stream += FramePacket(19, WireWriter().string(QByteArray(i % 50, 'a' + i % 26)).bytes());
    const qint32 before = r.receivedBytes();
    qsizetype fed = 0;
    for (int read = 0; fed < stream.size(); ++read) {
        // The product is taken before the remainder, so room lies between 1 and 300. Read 2 gets 1
        // + 14 = 15 bytes.
        const qsizetype room = 1 + read * 7 % 300;
        // Every fifth read is empty; the others fall short of their room by 0, 1 or 2 bytes. Read
        // 2 fills 15 - 2 = 13 and read 4 fills none of its 29. The last read is limited to what is
        // left of the stream.
        const qsizetype filled = std::min<qsizetype>(read % 5 == 4 ? 0 : room - read % 3, stream.size() - fed);
        char* at = r.appendSpace(room);
        std::memcpy(at, stream.constData() + fed, size_t(std::max<qsizetype>(filled, 0)));
        // Reports the bytes really written, which may be fewer than the room asked for. Passing
        // room instead would have unwritten bytes cut as packet data.
        r.appended(filled);
        fed += std::max<qsizetype>(filled, 0);
        drain(r, rec.dispatcher);
    }
    ASSERT_EQ(rec.seen.size(), 300);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(rec.seen[i].body.mid(4), QByteArray(i % 50, 'a' + i % 26)) << "packet " << i;
    EXPECT_EQ(r.buffered(), 0);
    // Room that was asked for but not filled must not count. Subtracting the earlier value takes
    // out the greeting's 10 bytes.
    EXPECT_EQ(r.receivedBytes() - before, stream.size());
}

TEST(Receiver, FirstPacketDecidesWhetherThePeerSpeaksTheProtocol) {
    struct Case {
        const char* what;
        QByteArray first;
        Receiver::Step expected;
    };
    // The accepted cases have opcode 0 and a length field from 6 to 1024: the longest is 1022
    // payload bytes plus 2 for the opcode. 01 04 00 00 is 1025 and is refused although just six
    // bytes have arrived, so the verdict does not wait for the rest. Text fails the same way,
    // since its first four letters read as a huge length.
    const Case cases[] = {
        {"short CoreProtocol", hex("06 00 00 00 00 00 0b 00 00 00"), Receiver::Step::Dispatched},
        {"current core, 14 bytes", hex("0e 00 00 00 00 00 29 00 00 00 3b 00 00 00 44 00 00 00"),
         Receiver::Step::Dispatched},
        {"longest first packet", FramePacket(0, QByteArray(1022, '\0')), Receiver::Step::Dispatched},
        {"first packet too long", hex("01 04 00 00 00 00"), Receiver::Step::BadFirstPacket},
        {"length field 5", hex("05 00 00 00 00 00 0b 00 00"), Receiver::Step::BadFirstPacket},
        {"not opcode 0", hex("06 00 00 00 01 00 0b 00 00 00"), Receiver::Step::BadFirstPacket},
        {"telnet banner", QByteArray("Welcome on mldonkey command-line\n"), Receiver::Step::BadFirstPacket},
        {"HTTP reply", QByteArray("HTTP/1.0 200 OK\r\n"), Receiver::Step::BadFirstPacket},
        {"empty packet", hex("02 00 00 00 00 00"), Receiver::Step::BadFirstPacket},
    };
    for (const auto& c : cases) {
        Recorder rec;
        Receiver r;
        r.reset();
        r.append(c.first);
        EXPECT_EQ(r.next(rec.dispatcher), c.expected) << c.what;
        EXPECT_EQ(rec.seen.size(), c.expected == Receiver::Step::Dispatched ? 1 : 0) << c.what;
        // A refused packet does not count as the first one, so the receiver still waits for a
        // valid greeting.
        EXPECT_EQ(r.firstPacketPending(), c.expected != Receiver::Step::Dispatched) << c.what;
    }
}

TEST(Receiver, BrokenLengthFieldsStopTheStreamWithoutReadingOrWaiting) {
    // Lengths are little-endian and signed, so ff ff ff ff is -1. A length of 0 or 1 has no room
    // for the 2-byte opcode, and the last case is one byte above the 64 MiB limit.
    const struct {
        const char* bytes;
        qint32 length;
    } cases[] = {
        {"00 00 00 00 13 00", 0},
        {"01 00 00 00 13 00", 1},
        {"ff ff ff ff 13 00", -1},
        {"00 00 00 80 13 00", -2147483647 - 1},
        {"01 00 00 04 13 00", 64 * 1024 * 1024 + 1},
    };
    for (const auto& c : cases) {
        Recorder rec;
        Receiver r = connectedReceiver(rec.dispatcher);
        r.append(hex(c.bytes));
        EXPECT_EQ(r.next(rec.dispatcher), Receiver::Step::BrokenLength) << c.bytes;
        EXPECT_EQ(r.lastLength(), c.length) << c.bytes;
        // With a broken length there is no packet size to name, so 0 is expected rather than a sum
        // made from the bad value.
        EXPECT_EQ(r.frontPacketSize(), 0) << c.bytes;
    }
    // The largest length still allowed just waits for its bytes.
    Recorder rec;
    Receiver r = connectedReceiver(rec.dispatcher);
    r.append(hex("00 00 00 04 13 00 aa"));
    EXPECT_EQ(r.next(rec.dispatcher), Receiver::Step::NeedMore);
    // The size of the whole packet includes its 4 length bytes, which the length field itself
    // leaves out.
    EXPECT_EQ(r.frontPacketSize(), 64 * 1024 * 1024 + 4);
}

// A huge packet's room is taken once its length is known; its bytes are never copied to
// a larger block while they arrive.
TEST(Receiver, AHugePacketGetsItsRoomOnceItsLengthIsKnown) {
    Recorder rec;
    Receiver r = connectedReceiver(rec.dispatcher);
    rec.seen.clear();  // the greeting
    // This is the value of the length field: the payload below is 2 bytes shorter to leave room
    // for the opcode, and the whole packet is 4 bytes longer.
    constexpr qsizetype Body = 8 * 1024 * 1024;
    const QByteArray packet = FramePacket(200, QByteArray(Body - 2, 'h'));
    constexpr qsizetype Read = 256 * 1024;
    r.append(QByteArrayView(packet).first(Read));
    r.append(QByteArrayView(packet).sliced(Read, Read));
    // Measured before next() has seen this packet, so the room must already have been taken while
    // appending.
    const qsizetype room = r.heldBytes();
    EXPECT_GE(room, packet.size());
    // The packet is 8 MiB + 4 bytes, so the last round appends just 4 bytes. Each round first
    // checks that the packet is still incomplete, then that the held block has kept its size.
    for (qsizetype at = 2 * Read; at < packet.size(); at += Read) {
        EXPECT_EQ(r.next(rec.dispatcher), Receiver::Step::NeedMore);
        r.append(QByteArrayView(packet).sliced(at, std::min(Read, packet.size() - at)));
        ASSERT_EQ(r.heldBytes(), room) << "at " << at;
    }
    EXPECT_EQ(r.next(rec.dispatcher), Receiver::Step::Dispatched);
    ASSERT_EQ(rec.seen.size(), 1);
    EXPECT_EQ(rec.seen[0].body.size(), Body);
}

TEST(Receiver, UnknownOpcodesAndFailingDecodersCostOnlyTheirOwnPacket) {
    Recorder rec;
    rec.dispatcher.add(43, [](QByteArrayView) { throw DecodeError("bad body"); });
    rec.dispatcher.add(44, [](QByteArrayView) { throw 42; });  // not even an exception type
    Receiver r = connectedReceiver(rec.dispatcher);
    rec.seen.clear();
    // The two failing packets and the unknown one come before a good one, so the good one arrives
    // only if each of them was skipped by exactly its own length.
    r.append(FramePacket(43, hex("01")) + FramePacket(999, hex("02 03")) + FramePacket(44, {})
             + FramePacket(200, hex("07")));
    // Has to exist before the drain, because the rejections are logged while the packets are
    // dispatched.
    const test::CapturedLog log("torvane.protocol");
    EXPECT_EQ(drain(r, rec.dispatcher), Receiver::Step::NeedMore);
    ASSERT_EQ(rec.seen.size(), 1);
    EXPECT_EQ(rec.seen[0].body, hex("c8 00 07"));
    // The two failures are counted and named with opcode, length and reason; the
    // unknown opcode stays silent.
    EXPECT_EQ(rec.dispatcher.rejectedCount(), 2);
    EXPECT_EQ(log.lines(), (QStringList{"rejected opcode 43 length 3: bad body",
                                        "rejected opcode 44 length 2: the decoder failed"}));
}

TEST(Receiver, ResetDuringADecoderEndsThePassCleanly) {
    Receiver r;
    Dispatcher d;
    int after = 0;
    d.add(0, [](QByteArrayView) {});
    // The disconnect handling empties the buffer while the decoder still reads its body.
    d.add(200, [&](QByteArrayView body) {
        // The view must outlive the reset: its four bytes are c8 00 for the opcode, then y and z.
        // The packet with opcode 201 is dropped along with the rest of the buffer.
        r.reset();
        EXPECT_EQ(body.size(), 4);
        EXPECT_EQ(body[3], 'z');
    });
    d.add(201, [&](QByteArrayView) { ++after; });
    r.reset();
    r.append(fakecore::coreProtocolShort(11) + FramePacket(200, "yz") + FramePacket(201, {}));
    EXPECT_EQ(r.next(d), Receiver::Step::Dispatched);
    EXPECT_EQ(r.next(d), Receiver::Step::Dispatched);
    // The reset made the receiver expect a greeting again. Had the bytes of packet 201 survived,
    // they would be judged as a first packet and refused for their opcode.
    EXPECT_EQ(r.next(d), Receiver::Step::NeedMore) << "nothing left, and not taken for a bad first packet";
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(r.firstPacketPending());
}

// A decoder that waits in an event loop of its own may see more bytes arrive (the buffer
// moves its uncut bytes down, or grows), and a packet cut inside it: the body it holds stays
// as it was, and every packet still comes out once, in order.
TEST(Receiver, BytesArrivingWhileADecoderRunsLeaveItsBodyAlone) {
    Receiver r;
    Dispatcher d;
    QList<QByteArray> bodies;
    const QByteArray big(300'000, 'b');
    d.add(0, [](QByteArrayView) {});
    d.add(19, [&](QByteArrayView body) { bodies.append(body.toByteArray()); });
    d.add(200, [&](QByteArrayView body) {
        const QByteArray before = body.toByteArray();
        r.append(FramePacket(19, "late") + FramePacket(19, big));  // moves and grows the buffer
        // Writes into the free room without handing over a byte. If that room overlapped the body
        // being decoded, the comparison below would find x in it.
        char* room = r.appendSpace(1000);
        std::memset(room, 'x', 1000);
        r.appended(0);
        EXPECT_EQ(r.next(d), Receiver::Step::Dispatched) << "a packet cut inside the decoder";
        EXPECT_EQ(body.toByteArray(), before);
        // Appended after the nested pass, so the inner packet is recorded before the outer one
        // although it came later in the stream.
        bodies.append(before);
    });
    r.reset();
    r.append(fakecore::coreProtocolShort(11));
    EXPECT_EQ(r.next(d), Receiver::Step::Dispatched);
    // Both packets are in the buffer before the first is dispatched, so the nested next() finds
    // "after" ahead of the two packets appended by the handler.
    r.append(FramePacket(200, QByteArray(5000, 'a')) + FramePacket(19, "after"));
    EXPECT_EQ(drain(r, d), Receiver::Step::NeedMore);
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[0].mid(2), "after") << "cut inside the decoder: the packet after it";
    EXPECT_EQ(bodies[1].mid(2), QByteArray(5000, 'a'));
    EXPECT_EQ(bodies[2].mid(2), WireWriter().raw("late").bytes());
    EXPECT_EQ(bodies[3].mid(2), big);
    EXPECT_EQ(r.buffered(), 0);
}

TEST(Receiver, CountsBytesAndResets) {
    Recorder rec;
    Receiver r = connectedReceiver(rec.dispatcher);
    r.append(hex("05 00 00"));
    // 10 bytes of greeting and 3 of an unfinished length field: the count covers bytes received,
    // not just packets cut.
    EXPECT_EQ(r.receivedBytes(), 10 + 3);
    EXPECT_EQ(r.buffered(), 3);
    r.reset();
    EXPECT_EQ(r.receivedBytes(), 0);
    EXPECT_EQ(r.buffered(), 0);
    EXPECT_TRUE(r.firstPacketPending());
}

TEST(Receiver, ActivityPhaseTurnsTheSpinnerAndWrapsOnThe351stPass) {
    Receiver r;
    Dispatcher d;
    d.add(0, [](QByteArrayView) {});
    r.reset();
    r.append(fakecore::coreProtocolShort(11));
    r.next(d);  // pass 1
    // Every further pass sees an incomplete packet: passes happen, nothing is cut.
    r.append(hex("0a 00 00 00 13 00"));
    QList<int> runs;  // passes per spinner index, in order
    int last = r.spinnerIndex();
    runs.append(1);
    for (int pass = 2; pass <= 350; ++pass) {
        EXPECT_EQ(r.next(d), Receiver::Step::NeedMore);
        if (r.spinnerIndex() == last) {
            ++runs.last();
        } else {
            last = r.spinnerIndex();
            runs.append(1);
        }
    }
    // The phase grows by 0.01 a pass, and the index steps at passes 51, 151 and 251. Index 0
    // therefore gets 50 passes and the others 100 each, 350 in all.
    EXPECT_EQ(runs, (QList<int>{50, 100, 100, 100}));
    EXPECT_NEAR(r.activityPhase(), 3.5, 0.001);
    r.next(d);  // pass 351
    EXPECT_EQ(r.activityPhase(), 0.0f);
    EXPECT_EQ(r.spinnerIndex(), 0);
    r.reset();
    r.next(d);
    EXPECT_EQ(r.activityPhase(), 0.0f) << "no pass without 6 bytes; reset leaves the phase alone";
}
