#pragma once
// The application of a benchmark, timing every event it hands out from the event loop
// (nested deliveries count in their outer one) in this thread's CPU time, and naming
// the ones that took longest (what kept the loop busy in its longest turns) and the
// kinds that took most in all (where the time went).

#include "stall_probe.h"

#include <QApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaEnum>
#include <algorithm>
#include <vector>

namespace torvane::bench {

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0 || !m_timing) return QApplication::notify(receiver, event);
        ++m_depth;
        const double before = StallProbe::threadCpuMs();
        // Named before delivery, as the receiver may go; the name's parts only, put into
        // words when asked, so that timing an event costs little beside the event.
        const Kind::Key key = keyOf(receiver, event->type());
        const bool handled = QApplication::notify(receiver, event);
        const double took = StallProbe::threadCpuMs() - before;
        --m_depth;
        Total& total = m_totals[key];
        total.cpuMs += took;
        ++total.count;
        if (m_longest.size() < Kept || took > m_longest.back().cpuMs) {
            m_longest.push_back({took, m_since.nsecsElapsed() / 1e6, words(key)});
            std::sort(m_longest.begin(), m_longest.end(), [](const Event& a, const Event& b) { return a.cpuMs > b.cpuMs; });
            if (m_longest.size() > Kept) m_longest.pop_back();
        }
        return handled;
    }
    struct Event {
        double cpuMs;  // CPU time of its handling
        double endMs;  // when it ended, from startTiming()
        QString what;  // event type and receiver
    };
    static constexpr size_t Kept = 3;
    struct Kind {
        double cpuMs;  // CPU time of all its events
        int count;
        QString what;
        // An event's type and its receiver's class and name, and its parent's.
        struct Key {
            QEvent::Type type;
            const QMetaObject* meta;
            QString name;
            const QMetaObject* parentMeta;
            QString parentName;
            bool operator==(const Key&) const = default;
            friend size_t qHash(const Key& k, size_t seed = 0) {
                return qHashMulti(seed, int(k.type), k.meta, k.name, k.parentMeta, k.parentName);
            }
        };
    };

    void startTiming() {
        m_timing = true;
        m_longest.clear();
        m_totals.clear();
        m_since.start();
    }
    void stopTiming() { m_timing = false; }
    // The events that took longest, longest first.
    const std::vector<Event>& longestEvents() const { return m_longest; }
    // The kinds of event (type and receiver) that took most CPU time in all, most first.
    std::vector<Kind> costliestKinds(size_t n) const {
        std::vector<Kind> kinds;
        for (auto it = m_totals.begin(); it != m_totals.end(); ++it)
            kinds.push_back({it->cpuMs, it->count, words(it.key())});
        std::sort(kinds.begin(), kinds.end(), [](const Kind& a, const Kind& b) { return a.cpuMs > b.cpuMs; });
        if (kinds.size() > n) kinds.resize(n);
        return kinds;
    }

private:
    static Kind::Key keyOf(QObject* o, QEvent::Type type) {
        QObject* p = o->parent();
        return {type, o->metaObject(), o->objectName(), p ? p->metaObject() : nullptr,
                p ? p->objectName() : QString()};
    }
    static QString words(const Kind::Key& k) {
        QString s = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(k.type)) +
                    QStringLiteral(" to ") + QString::fromLatin1(k.meta->className());
        if (!k.name.isEmpty()) s += QLatin1Char(' ') + k.name;
        if (k.parentMeta) {
            s += QStringLiteral(" in ") + QString::fromLatin1(k.parentMeta->className());
            if (!k.parentName.isEmpty()) s += QLatin1Char(' ') + k.parentName;
        }
        return s;
    }
    int m_depth = 0;
    bool m_timing = false;
    std::vector<Event> m_longest;
    struct Total {
        double cpuMs = 0;
        int count = 0;
    };
    QHash<Kind::Key, Total> m_totals;
    QElapsedTimer m_since;
};

}  // namespace torvane::bench
