#pragma once
// The rate graphs of the Stats view and what feeds them: the sample history, the
// sampling step run on every supervisor tick, the sampling interval's track bar text,
// and the graph colours. Until the supervisor has its own timer, a 100 ms timer here
// runs the two duties it will take over: sampling and the transfer block texts.

#include "settings/settings.h"
#include "supervisor/rate_graphs.h"
#include "supervisor/rate_history.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

namespace torvane {

class Clock;
class LinkHooks;
class Prompter;
class TransferCounters;

class Statistics : public QObject {
    Q_OBJECT
public:
    Statistics(Settings& settings, Clock& clock, Prompter& prompter, LinkHooks& hooks, TransferCounters& counters,
               QObject* parent = nullptr);

    RateHistory& history() { return m_history; }
    const QImage& dlimg() const { return m_dlimg; }
    const QImage& ulimg() const { return m_ulimg; }
    int interval() const;  // N, seconds between samples; 0 or less: disabled

    // Takes a sample when one is due and redraws.
    void SampleRates();
    void DrawRateGraphs();
    // The sampling interval moved: label, next due time, drawing.
    void trackBarChanged();
    // The label after ">" on the settings page.
    QString trackBarText() const { return m_trackBarText; }

    // Swatch clicked: ask for a colour preset to the current one; OK takes it.
    void chooseColour(SettingKey<QColor> setting);
    // "Set defaults": the four colours back to their defaults. Neither redraws.
    void setDefaultColours();
    static constexpr SettingKey<QColor> ColourSettings[] = {S::stats_bg, S::stats_text, S::stats_dl, S::stats_ul};

    // One supervisor tick's share: sampling, then the transfer block texts.
    void tick();
    QTimer& timer() { return m_timer; }

signals:
    void graphsDrawn();
    void trackBarTextChanged(const QString& text);

private:
    RateGraphStyle style() const;

    Settings& m_settings;
    Clock& m_clock;
    Prompter& m_prompter;
    TransferCounters& m_counters;
    RateHistory m_history;
    QImage m_dlimg;
    QImage m_ulimg;
    QString m_trackBarText;
    QTimer m_timer;
};

}  // namespace torvane
