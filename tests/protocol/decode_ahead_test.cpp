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

constexpr quint16 Staged = 300;
constexpr quint16 Plain = 301;
constexpr quint16 Ends = 302;

// Staged packets carry a text read ahead and applied as "s:<text>"; plain ones are logged
// as "p:<text>". The reading threads are noted.
struct Decoders {
    Dispatcher dispatcher;
    QList<QByteArray> applied;
    std::mutex lock;
    QList<std::thread::id> readers;

    Decoders() {
        dispatcher.addStaged<QByteArray>(
            Staged,
            [this](QByteArrayView body) {
                {
                    std::lock_guard guard(lock);
                    readers.append(std::this_thread::get_id());
                }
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

QByteArray Frames(std::initializer_list<std::pair<quint16, const char*>> packets) {
    QByteArray out;
    for (const auto& [op, text] : packets) out += FramePacket(op, QByteArray(text));
    return out;
}

int ApplyAll(DecodeAhead& ahead) {
    int n = 0;
    while (ahead.applyNext()) ++n;
    return n;
}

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
    EXPECT_EQ(ahead.pending(), 3);

    EXPECT_EQ(ApplyAll(ahead), 7);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "p:b", "s:c", "p:d", "s:e", "s:f", "p:g"}));
    EXPECT_EQ(ahead.pending(), 0);
    EXPECT_EQ(d.readCount(), 4) << "each staged packet is read once";
    EXPECT_NE(d.readers.first(), std::this_thread::get_id());
}

TEST(DecodeAhead, ARefusedRecordCostsOnlyItsPacketWhenItsTurnComes) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    ahead.submit(Frames({{Staged, "a"}, {Staged, "bad"}, {Plain, "c"}}));
    ASSERT_TRUE(WaitFor([&] { return d.readCount() == 2; }));
    EXPECT_EQ(d.dispatcher.rejectedCount(), 0) << "counted in order, not when read";
    ASSERT_TRUE(ahead.applyNext());
    EXPECT_EQ(d.dispatcher.rejectedCount(), 0);
    EXPECT_EQ(ApplyAll(ahead), 2);
    EXPECT_EQ(d.dispatcher.rejectedCount(), 1);
    EXPECT_EQ(d.applied, (QList<QByteArray>{"s:a", "p:c"}));
}

TEST(DecodeAhead, ClearedInsideADecoderTheRestIsDroppedAndTheRunOutlivesThePacket) {
    Decoders d;
    DecodeAhead ahead(d.dispatcher);
    d.dispatcher.add(Ends, [&](QByteArrayView body) {
        ahead.clear();  // what the connection's end does
        d.applied.append("e:" + body.sliced(2).toByteArray());  // the body is still there
    });
    ahead.submit(Frames({{Plain, "a"}, {Ends, "x"}, {Staged, "b"}}));
    ahead.submit(Frames({{Plain, "c"}}));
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
    EXPECT_TRUE(d.dispatcher.dispatch(FramePacket(Staged, "w").sliced(4)));
    EXPECT_FALSE(d.dispatcher.dispatch(FramePacket(Staged, "bad").sliced(4)));
    EXPECT_EQ(d.applied, QList<QByteArray>{"s:w"});
    EXPECT_EQ(d.dispatcher.rejectedCount(), 1);
}
