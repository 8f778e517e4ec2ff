/*
 * Paints a download's per-chunk state as a small picture and keeps that picture with the file's
 * entry. DrawChunkImage gets it from imageFor, which runs RenderChunkGraph when the entry's
 * strings differ from those last drawn, and then scales it into the cell. Renders share one
 * scratch image, so the result is copied out before the next file overwrites it.
 */
#include "downloads/chunk_graph.h"

#include "foundation/text/number_text.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace torvane {

namespace {

constexpr int BlockWidth = 6;
constexpr int Height = 25;

// Both row bounds are inclusive. Pixels are written as QRgb without a bounds check, so the image
// must be 32-bit and wide enough for the chunk.
void fillBlock(QImage& image, int chunk, int firstRow, int lastRow, QRgb colour) {
    for (int y = firstRow; y <= lastRow; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = chunk * BlockWidth; x < chunk * BlockWidth + BlockWidth; ++x) line[x] = colour;
    }
}

int roundEven(double v) { return int(RoundToEven(v)); }

}  // namespace

void RenderChunkGraph(QImage& target, const QByteArray& chunks, const QByteArray& availability,
                      ChunkGraphStyle style) {
    const int n = int(chunks.size());
    if (target.width() != BlockWidth * n || target.height() != Height || target.format() != QImage::Format_RGB32)
        target = QImage(BlockWidth * n, Height, QImage::Format_RGB32);
    target.fill(qRgb(255, 255, 255));
    if (n == 0) return;

    int highest = 0;
    for (int i = 0; i < n; ++i) {
        // A chunk beyond the end of the availability string counts as 0 sources; the cast keeps
        // bytes above 127 from turning negative.
        const int a = i < availability.size() ? quint8(availability[i]) : 0;
        if (a > highest) highest = a;
        if (chunks[i] == '2') {
            // The fade multiplies colours, which would leave black unchanged, so held chunks start
            // from dark grey when it is on.
            fillBlock(target, i, 1, 23, style.fade ? qRgb(60, 60, 60) : qRgb(0, 0, 0));
        } else if (a == 0) {
            fillBlock(target, i, 1, 23, qRgb(255, 0, 0));
        } else if (style.bars) {
            // Here a is above 0 and already counted in highest, so the divisor is positive. With a
            // = 5 and highest = 10, h is 12 and rows 13 to 23 turn blue.
            const int h = std::max(1, roundEven(a / (highest / 100.0) * 0.24));
            fillBlock(target, i, 1, 23, qRgb(192, 192, 192));
            if (h > 1) fillBlock(target, i, Height - h, 23, qRgb(0, 0, 255));
        } else {
            // The highest count gives q = 160, pure blue; 1 against 10 gives q = 16, a pale 144,
            // 144, 255.
            const int q = roundEven(a / (highest / 100.0) * 1.6);
            fillBlock(target, i, 1, 23, qRgb(160 - q, 160 - q, 255));
        }
    }

    if (!style.fade) return;
    float factor[Height];
    for (int y = 0; y < Height; ++y)
        factor[y] = float(std::sin(std::numbers::pi * (y + 0.55) / (Height + 0.55)));
    for (int y = 1; y <= 23; ++y) {
        // Rows 6 and 19 borrow their neighbours' factors, which softens the band edges.
        const float f = y == 6 ? factor[7] : (y == 19 ? factor[18] : factor[y]);
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(roundEven(qRed(p) * double(f)), roundEven(qGreen(p) * double(f)),
                           roundEven(qBlue(p) * double(f)));
        }
    }
}

const QImage& ChunkGraphCache::imageFor(file_info& file, ChunkGraphStyle style) {
    // An empty chunk string gives an empty picture, which needs no rendering to stay empty.
    const bool missing = file.chunk_image.isNull() && !file.chunks.isEmpty();
    // The style is not compared, so an existing picture keeps its old style until a string changes
    // or chunk_image is null.
    if (missing || file.image_availability != file.availability
        || file.image_chunks != file.chunks) {
        RenderChunkGraph(m_scratch, file.chunks, file.availability, style);
        ++m_renders;
        file.image_availability = file.availability;
        file.image_chunks = file.chunks;
        file.chunk_image = m_scratch.copy();
    }
    return file.chunk_image;
}

void ChunkGraphCache::DrawChunkImage(file_info& file, QPainter& painter, const QRect& rect, ChunkGraphStyle style) {
    const QImage& image = imageFor(file, style);
    if (image.width() == 0 || rect.isEmpty()) return;
    // Area-averaged scaling keeps thin blocks visible when many chunks share a cell.
    painter.drawImage(rect, image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace torvane
