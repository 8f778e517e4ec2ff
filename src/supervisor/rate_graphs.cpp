/*
 * Paints the download and upload rate histories as two images, each with a frame, dotted grid,
 * labels and a curve. The scale is worked out before the labels and the curve, as both depend on
 * it; RateGraphY then maps each sample to a pixel row. Each direction has its own scale, so equal
 * heights in the two images can mean different rates.
 */
#include "supervisor/rate_graphs.h"

#include "foundation/text/number_text.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace torvane {

namespace {

// The frame, in pixels; its edges are part of it (a rate of 0 lies on the bottom row).
constexpr int FrameLeft = 50;
constexpr int FrameTop = 10;
constexpr int FrameRight = 400;
constexpr int FrameBottom = 280;
// The rows are 45 pixels apart and cut the 270-pixel height into six equal bands; 145 is half the
// scale.
constexpr int GridRows[] = {55, 100, 145, 190, 235};
// Dotted lines: three pixels on, three off, from the left end.
constexpr int DotOn = 3;
constexpr int DotPeriod = 6;

void hLine(QPainter& p, int x1, int x2, int y, const QColor& c) { p.fillRect(QRect(x1, y, x2 - x1 + 1, 1), c); }
void vLine(QPainter& p, int x, int y1, int y2, const QColor& c) { p.fillRect(QRect(x, y1, 1, y2 - y1 + 1), c); }

void text(QPainter& p, int x, int y, const QString& s) {
    // The point is the top left of the text cell, which is filled with the background.
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), s);
}

void drawGraph(QImage& img, const RateHistory::Series& series, const QColor& curve, int minKb,
               const QString& title, const RateGraphStyle& style) {
    // An image that already fits is reused; a new one holds undefined pixels until the fill below.
    if (img.size() != QSize(RateGraphWidth, RateGraphHeight) || img.format() != QImage::Format_RGB32)
        img = QImage(RateGraphWidth, RateGraphHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(img.rect(), style.background);

    hLine(p, FrameLeft, FrameRight, FrameTop, style.text);
    hLine(p, FrameLeft, FrameRight, FrameBottom, style.text);
    vLine(p, FrameLeft, FrameTop, FrameBottom, style.text);
    vLine(p, FrameRight, FrameTop, FrameBottom, style.text);
    for (int y : GridRows)
        for (int x = FrameLeft; x <= FrameRight; ++x)
            if ((x - FrameLeft) % DotPeriod < DotOn) img.setPixelColor(x, y, style.text);

    const qint64 m = RateGraphScale(series, minKb);
    p.setFont(style.font);
    p.setPen(style.text);
    p.setBackground(style.background);
    p.setBackgroundMode(Qt::OpaqueMode);
    text(p, 5, 10, RateGraphLabel(m));
    text(p, 5, 145, RateGraphLabel(qint64(RoundToEven(double(m) / 2.0))));
    text(p, 5, 270, QStringLiteral("0"));
    if (style.interval > 0) text(p, 90, 290, RateGraphCaption(style.interval));
    else text(p, 170, 290, RateGraphCaption(style.interval));
    text(p, 170, 305, title);

    // With no traffic and no minimum the scale is 0, and RateGraphY would divide by it.
    if (m <= 0) return;
    // One stroke two pixels wide per sample pair, covering columns x - 1 and x.
    for (int k = 1; k < RateHistory::Length; ++k) {
        const int x = FrameLeft + k;
        const int a = RateGraphY(series[k - 1].rate, m);
        const int b = RateGraphY(series[k].rate, m);
        // Rows grow downwards, so the smaller one is the higher rate. Equal rows still give a
        // stroke one pixel high.
        const int top = std::min(a, b);
        const int bottom = std::max(a, b);
        p.fillRect(QRect(x - 1, top, 2, bottom - top + 1), curve);
    }
}

}  // namespace

// Headroom of 2048 bytes is added to the peak before the minimum applies. A peak of 10240 with
// minKb 25 gives 12288, raised to 25600; a peak of 102400 gives 104448.
qint64 RateGraphScale(const RateHistory::Series& series, int minKb) {
    qint64 m = 0;
    for (const RateSample& s : series) m = std::max<qint64>(m, s.rate);
    if (m > 0) m += 2048;
    const qint64 floor = qint64(minKb) * 1024;
    if (m < floor) m = floor;
    return m;
}

// Takes the rate as a percentage of m, at 2.7 pixels per percent. Rate 51200 at m 102400 is 50
// percent, so 135 pixels up, on row 145. m must not be 0.
int RateGraphY(qint32 rate, qint64 m) {
    const double scaled = (double(rate) / 1024.0) / ((double(m) / 1024.0) / 100.0) * 2.7;
    return FrameBottom - int(RoundToEven(scaled));
}

QString RateGraphLabel(qint64 bytes) {
    // Clamped first, since a negative count would turn huge as unsigned.
    const QString size = FormatSize(quint64(std::max<qint64>(bytes, 0)));
    const qsizetype blank = size.indexOf(' ');
    // Keeps the blank and drops what follows it; text without a blank stays whole.
    return blank < 0 ? size : size.left(blank + 1);
}

QString TimeOfDayText(int seconds) {
    // A zone makes no sense for a span; drop it with the blank before it.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // For example, "HH:mm:ss t" becomes "HH:mm:ss".
    format.remove(zone);
    return QLocale().toString(QTime(0, 0).addSecs(seconds), format.trimmed());
}

QString RateGraphCaption(int interval) {
    if (interval <= 0) return QStringLiteral("Stats are disabled.");
    // An interval of 10 gives a span of 2700 seconds, shown as 45 minutes.
    return QStringLiteral("Stats of the last: ") + TimeOfDayText(interval * 270) + QStringLiteral(" - Updated every ") +
           QString::number(interval) + QStringLiteral(" seconds");
}

void DrawRateGraphs(const RateHistory& history, const RateGraphStyle& style, QImage& dlimg, QImage& ulimg) {
    drawGraph(dlimg, history.download(), style.download, style.minDownloadKb, QStringLiteral("Download stats"), style);
    drawGraph(ulimg, history.upload(), style.upload, style.minUploadKb, QStringLiteral("Upload stats"), style);
}

}  // namespace torvane
