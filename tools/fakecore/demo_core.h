#pragma once
// A lively core for showing the program: a modest, believable state (a big core's
// records in a small believable shape, plus shared files), then a second's worth of
// changes at a time: downloads move on and now and then one completes (a new one takes
// its place), sources start and end transfers, uploads go on, a friend writes, the core
// writes console lines. Searches are answered with results named after their words.
// Deterministic: the same seed gives the same bytes, second by second.

#include "fakecore/big_core.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace fakecore {

class DemoCore {
public:
    static constexpr int IntervalMs = 1000;           // one second() per second
    static constexpr int CompleteEverySeconds = 15;   // a download completes
    static constexpr int ChatEverySeconds = 20;       // a friend writes
    static constexpr int ConsoleEverySeconds = 7;     // the core writes a console line
    static constexpr int SharedFiles = 12;
    static constexpr int ResultsPerSearch = 12;

    explicit DemoCore(quint64 seed = 1);
    static BigCoreShape demoShape(quint64 seed);
    const BigCoreShape& shape() const { return m_shape; }

    // Everything the core tells a program that has just logged in.
    QByteArray login() const;
    // The changes of the next second.
    QByteArray second();
    qint64 seconds() const { return m_second; }
    // The answer to the program's StartSearch payload (search number, query tree):
    // results named after the first keywords of the query, each claimed by the search.
    // Empty when the payload cannot be read.
    QByteArray answerSearch(QByteArrayView startSearch);

    // What the core holds now, for tests.
    int runningDownloads() const;
    int completedDownloads() const { return m_completed; }

private:
    struct Download {
        qint64 index;  // the big core's file index
        FileFacts facts;
        quint8 state;  // 0 running, 1 paused, 2 downloaded
        quint32 rate = 0;
    };
    QByteArray fileInfo(const Download& d) const;
    void progress(Download& d, Random& r);
    QByteArray completeOne();
    QByteArray startOne(qint64 index);
    static QByteArray chatLine(qint64 n);
    QByteArray consoleLine(qint64 n) const;

    BigCoreShape m_shape;
    std::vector<Download> m_downloads;
    std::vector<qint64> m_uploaded;  // per shared file
    qint64 m_second = 0;
    qint64 m_nextFile;      // index of the next new download
    qint64 m_nextResult;    // index of the next search result
    int m_completed = 0;
};

}  // namespace fakecore
