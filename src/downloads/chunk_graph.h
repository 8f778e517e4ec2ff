#pragma once
// The chunk graph of a download: one 6-pixel block per chunk, 25 pixels high; held
// chunks dark, missing chunks red (nobody has them) or blue (shaded or as a bar by how
// many sources have them), optionally faded towards the top and bottom edges.

#include "downloads/file_info.h"

#include <QImage>

class QPainter;
class QRect;

namespace torvane {

struct ChunkGraphStyle {
    bool bars = false;  // usechunkbars
    bool fade = false;  // usefadeeffect
};

// Sizes `target` to 6n x 25 (n = chunk count) and draws the graph into it.
void RenderChunkGraph(QImage& target, const QByteArray& chunks, const QByteArray& availability,
                      ChunkGraphStyle style);

// Renders into one reused scratch image and keeps each file's picture with its entry,
// so a row repaint only scales a cached image.
class ChunkGraphCache {
public:
    // The file's picture, rendered again when the strings it was drawn from changed.
    const QImage& imageFor(file_info& file, ChunkGraphStyle style);
    // Scales the file's picture into `rect` of `painter` (nothing for an empty graph).
    void DrawChunkImage(file_info& file, QPainter& painter, const QRect& rect, ChunkGraphStyle style);
    int renderCount() const { return m_renders; }

private:
    QImage m_scratch;
    int m_renders = 0;
};

}  // namespace torvane
