/*
 * Feeds the two rate graphs and paints them into a pair of images. On a tick the current rates are
 * offered to the history, and only an accepted sample leads to a redraw; a change of the interval
 * setting moves the due time and redraws at once. A connect empties the history through a hook.
 * The graphsDrawn signal tells listeners that both images were overwritten.
 */
#include "supervisor/statistics.h"

#include "core_link/link_hooks.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "settings/settings.h"
#include "uploads/transfer_counters.h"

#include <QGuiApplication>
#include <limits>

namespace torvane {

namespace {

constexpr auto Interval = S::graphupdateint;

// A bare cast would wrap a sum above 2147483647 into a negative rate; 3000000000 is stored as
// 2147483647 instead.
qint32 sampleRate(qint64 bytesPerSecond) {
    // The two rate parts are 32-bit each; their sum is held in a 32-bit sample.
    return qint32(std::clamp<qint64>(bytesPerSecond, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

}  // namespace

Statistics::Statistics(Settings& settings, Clock& clock, Prompter& prompter, LinkHooks& hooks,
                       TransferCounters& counters, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(clock), m_prompter(prompter), m_counters(counters) {
    hooks.onConnected(ConnectStep::RateHistory, [this] { m_history.reset(); });
    connect(&settings, &Settings::changed, this, [this](SettingId name) {
        if (name == Interval) trackBarChanged();
    });
    // Sets the first label and draws the empty graphs. Nobody can be connected to this object's
    // signals yet, so a view has to read the getters once by itself.
    trackBarChanged();
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &Statistics::tick);
    m_timer.start();
}

int Statistics::interval() const { return m_settings.get(Interval); }

RateGraphStyle Statistics::style() const {
    const Settings& s = m_settings;
    RateGraphStyle style;
    style.background = s.get(S::stats_bg);
    style.text = s.get(S::stats_text);
    style.download = s.get(S::stats_dl);
    style.upload = s.get(S::stats_ul);
    style.minDownloadKb = s.get(S::mindlgraph);
    style.minUploadKb = s.get(S::minulgraph);
    style.interval = interval();
    // Crisp glyphs in exactly the text colour, as on a plain bitmap canvas.
    style.font.setPixelSize(11);
    style.font.setStyleStrategy(QFont::NoAntialias);
    return style;
}

// After a sample at 1000 with an interval of 10, a reading of exactly 1010 is still refused; the
// first one above it is taken.
void Statistics::SampleRates() {
    if (m_history.sample(double(m_clock.now()), interval(), sampleRate(m_counters.downloadRate()),
                         sampleRate(m_counters.uploadRate())))
        DrawRateGraphs();
}

void Statistics::DrawRateGraphs() {
    // Texts need the GUI's fonts; a program without one (a tool, a fuzz target) has
    // nobody to show the graphs to.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // The qualifier is needed because the member of the same name hides the free function.
    torvane::DrawRateGraphs(m_history, style(), m_dlimg, m_ulimg);
    emit graphsDrawn();
}

void Statistics::trackBarChanged() {
    const int n = interval();
    const QString text = n <= 0 ? QStringLiteral("Disabled") : QStringLiteral("Update every %1 seconds").arg(n);
    if (text != m_trackBarText) {
        m_trackBarText = text;
        emit trackBarTextChanged(text);
    }
    // A full new interval passes before the next sample, whatever was left of the old one.
    m_history.NextRateSampleTime = double(m_clock.now()) + n;
    DrawRateGraphs();
}

// An empty answer leaves the setting untouched. A new colour shows at the next drawing, since
// style() reads the settings afresh.
void Statistics::chooseColour(SettingKey<QColor> setting) {
    if (auto colour = m_prompter.askColour(m_settings.get(setting)))
        m_settings.set(setting, *colour);
}

void Statistics::setDefaultColours() {
    for (SettingKey<QColor> key : ColourSettings) m_settings.setValue(key, Settings::definition(key).defaultValue);
}

void Statistics::tick() {
    SampleRates();
    m_counters.refreshTransferBlock();
}

}  // namespace torvane
