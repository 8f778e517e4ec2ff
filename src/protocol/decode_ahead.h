#pragma once
// Reads the packets of a burst ahead, on a thread of its own: while the owning thread
// applies one run of packets to the tables, the records of the next runs are being made.
// Runs are applied strictly in the order they were handed over, and so are the packets
// in them; a packet whose opcode is not staged is dispatched whole when its turn comes.

#include "protocol/dispatcher.h"
#include "protocol/frame_run.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace torvane {

class DecodeAhead {
public:
    // Runs handed over and not yet applied, at most; the owner stops cutting at this many.
    static constexpr int MaxRuns = 16;

    explicit DecodeAhead(const Dispatcher& dispatcher);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Whole frames (length fields included), as Receiver::cutRun cuts them.
    void submit(FrameRun run);
    void submit(QByteArray frames) { submit(FrameRun::of(std::move(frames))); }
    // Runs handed over and not applied to their end.
    int pending() const { return m_pending; }

    // Dispatches the next packet in order; false when nothing is pending. While the reader
    // is busy with the next run, this thread reads a later one nobody has begun.
    bool applyNext();

    // Forgets every run (the connection ended). A packet being applied right now finishes;
    // nothing after it is.
    void clear();
    // Ends the reading thread; runs handed over afterwards are read when applied.
    void stop();

private:
    struct Frame {
        qsizetype offset;  // where the frame starts in the run
        Dispatcher::ReadAhead read;
    };
    struct Run {
        enum class State { Waiting, Reading, Read };
        FrameRun frames;
        std::vector<Frame> reads;  // one per frame once read
        State state = State::Waiting;
    };
    void readLoop();
    void readRun(Run& run) const;
    // Gives a run about to be read the frame list of one applied before, when there is one:
    // its memory is already mapped, and most runs are about as long. Called with m_lock held;
    // the records still in the list are freed by readRun, outside it.
    void takeSpareFrames(Run& run);
    // Forgets the run just applied, keeping its frame list (records and all) for a later run.
    void retireCurrent();
    // Asks this processor's cache for what the next packets' turns will read first: their
    // records, or what the warm-up of a packet without one names.
    void fetchAhead() const;
    static constexpr std::size_t RecordsAhead = 4, PayloadsAhead = 2, FramesAhead = 8;

    const Dispatcher& m_dispatcher;

    std::mutex m_lock;
    std::condition_variable m_wake;  // the reader: a run to read, or stop
    std::condition_variable m_done;  // the owner: a run was read, or the reader went idle
    std::deque<Run> m_runs;          // in order, oldest first
    // Frame lists of applied runs, for the runs to come: a login's runs would otherwise take
    // fresh memory for every list, on the reading thread, while the lists of the runs
    // before them are freed on this one. The records of its run stay in a list until the
    // list is read into again (readRun frees them then).
    std::vector<std::vector<Frame>> m_spareFrames;
    static constexpr std::size_t MaxSpareFrames = MaxRuns + 2;
    bool m_readerBusy = false;
    bool m_stopping = false;
    std::thread m_reader;

    // The owner's side, touched by its thread only.
    int m_pending = 0;
    Run m_current;             // the run being applied
    std::size_t m_index = 0;   // its next frame's read and offset
    bool m_hasCurrent = false;
    int m_applying = 0;  // dispatches running (one inside another's event loop counts)
    bool m_clearedWhileApplying = false;
};

}  // namespace torvane
