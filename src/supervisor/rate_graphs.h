#pragma once
// The two rate graphs of the Stats view: a 350 x 270 frame with a dotted grid, the
// scale on the left, the caption below, and one two-pixel stroke per sample pair.

#include "supervisor/rate_history.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace torvane {

struct RateGraphStyle {
    QColor background;
    QColor text;      // frame, grid and texts
    QColor download;  // download curve
    QColor upload;    // upload curve
    int minDownloadKb = 0;  // the smallest top of scale, kb/s
    int minUploadKb = 0;
    int interval = 0;       // sampling interval in seconds; 0 or less: disabled
    QFont font;
};

constexpr int RateGraphWidth = 416;
constexpr int RateGraphHeight = 320;

// Top of the scale in bytes per second: the largest sample (never below 0) plus 2048
// head room when there is traffic, and at least minKb * 1024.
qint64 RateGraphScale(const RateHistory::Series& series, int minKb);
// Row of a rate on a graph whose scale is m: m reaches the frame's top (10), 0 its
// bottom (280).
int RateGraphY(qint32 rate, qint64 m);
// The first word of a size text with its blank, unit dropped: "978.56 ".
QString RateGraphLabel(qint64 bytes);
// "Stats of the last: 0:45:00 - Updated every 10 seconds" or "Stats are disabled.";
// the span (270 samples' worth) is written as a time of day in the user's long format.
QString RateGraphCaption(int interval);
// A span of seconds as a time of day in the user's long time format, without a zone.
QString TimeOfDayText(int seconds);

// Draws both graphs into 416 x 320 images (made or overwritten).
void DrawRateGraphs(const RateHistory& history, const RateGraphStyle& style, QImage& dlimg, QImage& ulimg);

}  // namespace torvane
