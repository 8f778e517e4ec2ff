// Reading packets ahead on a second thread: order, refusals, the connection ending in
// the middle of a run, and the thread that reads.

#include "foundation/wire/wire_codec.h"
#include "protocol/decode_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace torvane;

namespace {

// Staged is registered with a reading stage and an applying stage, so its body can be decoded
// before its turn.
constexpr quint16 Staged = 300;
constexpr quint16 Plain = 301;
constexpr quint16 Ends = 302;

// Staged packets carry a text read ahead and applied as "s:<text>"; plain ones are logged
// as "p:<text>". The reading threads are noted.
struct Decoders {
    Dispatcher dispatcher;
    QList<QByteArray> applied;
    std::mutex lock;
    // One entry for each staged body read, in reading order, including the refused ones, since the
    // thread is noted before the text is looked at.
    QList<std::thread::id> readers;

    Decoders() {
        dispatcher.addStaged<QByteArray>(
            Staged,
            [this](QByteArrayView body) {
                {
                    // The test thread polls readCount() while another thread may be reading, so
                    // both take this lock. The list of applied texts has none, because it is
                    // touched only on the applying thread.
                    std::lock_guard guard(lock);
                    readers.append(std::this_thread::get_id());
                }
                // A body still begins with its two-byte opcode, so the text starts at offset 2.
                const QByteArray text = body.sliced(2).toByteArray();
                if (text == "bad") throw DecodeError("refused for the test");
                return text;
            },
            [this](QByteArray&& text) { applied.append("s:" + text); });
        dispatcher.add(Plain, [this](QByteArrayView body) { applied.append("p:" + body.sliced(2).toByteArray()); });
    }
    qsizetype readCount() {
        std::lock_guard guard(lock);
        return readers.size();
    }
};

// Joins the framed packets into one buffer. Each buffer given to submit() is one run, whatever
// number of packets it holds.
QByteArray Frames(std::initializer_list<std::pair<quint16, const char*>> packets) {
    QByteArray out;
    for (const auto& [op, text] : packets) out += FramePacket(op, QByteArray(text));
    return out;
}

// Counts turns, not successes: a refused packet uses up a turn as well.
int ApplyAll(DecodeAhead& ahead) {
    int n = 0;
    while (ahead.applyNext()) ++n;
    return n;
}

// Polls for at least ten seconds before giving up. The condition is evaluated once more at the
// end, so it must be harmless to repeat.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

}  // namespace

TEST(DecodeAhead, RunsAreAppliedInOrderWithRecordsMadeOnTheReadingThread) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    ahead.submit(Frames({{Staged, "a"}, {Plain, "b"}, {Staged, "c"}}));
    // The applying thread waits here, so the reader gets the first run to itself.
    ASSERT_TRUE(WaitFor([&] { return d.readCount() == 2; }));
    ahead.submit(Frames({{Plain, "d"}}));
    ahead.submit(Frames({{Staged, "e"}, {Staged, "f"}, {Plain, "g"}}));
    // Pending counts runs, not packets: three runs wait here, holding 3 + 1 + 3 = 7 packets.
    EXPECT_EQ(ahead.pending(), 3);

    EXPECT_EQ(ApplyAll(ahead), 7);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "p:b", "s:c", "p:d", "s:e", "s:f", "p:g"}));
    EXPECT_EQ(ahead.pending(), 0);
    EXPECT_EQ(d.readCount(), 4) << "each staged packet is read once";
    // Only the first reader is checked. The wait above made sure the first run was read before
    // anything was applied; the later runs had no such wait.
    EXPECT_NE(d.readers.first(), std::this_thread::get_id());
}

TEST(DecodeAhead, LaterRunsOfOtherLengthsGetNothingOfTheRunsBefore) {
    // The frame lists of applied runs are used again: a long one must come back empty.
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    ahead.submit(Frames({{Staged, "a"}, {Staged, "b"}, {Plain, "c"}, {Staged, "d"}}));
    EXPECT_EQ(ApplyAll(ahead), 4);
    // Runs of one and two packets follow one of four, so a leftover frame would show up as an
    // extra turn or text. In all, 4 + 3 * 3 = 13 texts are applied.
    for (int round = 0; round < 3; ++round) {
        ahead.submit(Frames({{Staged, "e"}}));
        ahead.submit(Frames({{Plain, "f"}, {Staged, "g"}}));
        EXPECT_EQ(ApplyAll(ahead), 3);
    }
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "s:b", "p:c", "s:d", "s:e", "p:f", "s:g", "s:e", "p:f", "s:g",
                                            "s:e", "p:f", "s:g"}));
}

TEST(DecodeAhead, ARefusedRecordCostsOnlyItsPacketWhenItsTurnComes) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    ahead.submit(Frames({{Staged, "a"}, {Staged, "bad"}, {Plain, "c"}}));
    // Two reads include the refused one, so the error has already been met on the reading side
    // when the zero count is checked.
    ASSERT_TRUE(WaitFor([&] { return d.readCount() == 2; }));
    EXPECT_EQ(d.dispatcher.rejectedCount(), 0) << "counted in order, not when read";
    ASSERT_TRUE(ahead.applyNext());
    EXPECT_EQ(d.dispatcher.rejectedCount(), 0);
    // The refused packet and the plain one after it each take a turn, but only the plain one
    // leaves a text.
    EXPECT_EQ(ApplyAll(ahead), 2);
    EXPECT_EQ(d.dispatcher.rejectedCount(), 1);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "p:c"}));
}

TEST(DecodeAhead, ClearedInsideADecoderTheRestIsDroppedAndTheRunOutlivesThePacket) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    // The decoder clears the queue while its own run is being applied, then still uses the body,
    // so that run's bytes must stay alive until the decoder returns.
    d.dispatcher.add(Ends, [&](QByteArrayView body) {
        ahead.clear();  // what the connection's end does
        d.applied.append("e:" + body.sliced(2).toByteArray());  // the body is still there
    });
    ahead.submit(Frames({{Plain, "a"}, {Ends, "x"}, {Staged, "b"}}));
    ahead.submit(Frames({{Plain, "c"}}));
    // Two turns: "a" and the packet that clears. The staged "b" behind it in the same run and the
    // whole second run are dropped.
    EXPECT_EQ(ApplyAll(ahead), 2);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"p:a", "e:x"}));
    EXPECT_EQ(ahead.pending(), 0);

    // A new connection's runs go on normally.
    ahead.submit(Frames({{Staged, "n"}}));
    EXPECT_EQ(ApplyAll(ahead), 1);
    EXPECT_EQ(d.applied.last(), "s:n");
}

TEST(DecodeAhead, WithoutItsThreadRunsAreReadWhenApplied) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    // Stopped before anything is submitted, so the staged packet can only be read on this thread,
    // at its turn.
    ahead.stop();
    ahead.submit(Frames({{Staged, "a"}, {Plain, "b"}}));
    EXPECT_EQ(ApplyAll(ahead), 2);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "p:b"}));
    EXPECT_EQ(d.readers, QList<std::thread::id>{std::this_thread::get_id()});
}

TEST(DecodeAhead, AStagedDecoderDispatchedWholeRunsBothStages) {
    Decoders d;
    EXPECT_TRUE(d.dispatcher.readsAhead(Staged));
    EXPECT_FALSE(d.dispatcher.readsAhead(Plain));
    // Dispatching takes a packet from its opcode on, so the four-byte length field is cut off
    // first.
    EXPECT_TRUE(d.dispatcher.dispatch(FramePacket(Staged, "w").sliced(4)));
    // The refusal comes back as false and is counted; the decoder's exception does not reach the
    // caller.
    EXPECT_FALSE(d.dispatcher.dispatch(FramePacket(Staged, "bad").sliced(4)));
    EXPECT_EQ(d.applied, QList<QByteArray>{"s:w"});
    EXPECT_EQ(d.dispatcher.rejectedCount(), 1);
}

// A plain packet's warm-up runs on the applying thread some turns before the packet's own,
// once at most, and changes nothing of what is applied; a decoder registered again keeps it.
TEST(DecodeAhead, PlainPacketsAreWarmedUpBeforeTheirTurn) {
    Decoders d;
    struct Warmed {
        QByteArray text;
        qsizetype appliedBefore;  // packets applied when it ran
        std::thread::id thread;
    };
    QList<Warmed> warmed;
    d.dispatcher.addWarmUp(Plain, [&](QByteArrayView body) {
        warmed.append({body.sliced(2).toByteArray(), d.applied.size(), std::this_thread::get_id()});
    });
    // Replaces the plain decoder after the warm-up was added. The warm-up must survive this, or
    // nothing would be recorded below.
    d.dispatcher.add(Plain, [&](QByteArrayView body) { d.applied.append("p:" + body.sliced(2).toByteArray()); });

    DecodeAhead ahead(d.dispatcher);
    // Each text is the packet's own position, so the text read as a number tells how many packets
    // come before it.
    ahead.submit(Frames({{Plain, "0"}, {Plain, "1"}, {Plain, "2"}, {Plain, "3"}, {Plain, "4"}, {Plain, "5"},
                         {Staged, "6"}, {Plain, "7"}, {Plain, "8"}, {Plain, "9"}, {Plain, "10"}, {Plain, "11"}}));
    EXPECT_EQ(ApplyAll(ahead), 12);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"p:0", "p:1", "p:2", "p:3", "p:4", "p:5", "s:6", "p:7", "p:8", "p:9",
                                            "p:10", "p:11"}));

    ASSERT_FALSE(warmed.isEmpty());
    EXPECT_EQ(warmed.last().text, "11");
    // Starts below the first position, and the strict comparison in the loop then rules out both
    // repeats and steps backwards.
    qsizetype previous = -1;
    for (const Warmed& w : warmed) {
        SCOPED_TRACE(w.text.constData());
        const qsizetype turn = w.text.toLongLong();
        EXPECT_NE(turn, 6) << "a staged packet has its record instead";
        EXPECT_GT(turn, previous) << "in order, once each";
        EXPECT_LT(w.appliedBefore, turn) << "before its own turn";
        // Packet 11, for example, must be warmed up when at most 9 packets have been applied.
        // Packets 0 and 1 can never meet this, so they must go without.
        EXPECT_GE(turn - w.appliedBefore, 2) << "early enough to be of use";
        EXPECT_EQ(w.thread, std::this_thread::get_id());
        previous = turn;
    }
}
