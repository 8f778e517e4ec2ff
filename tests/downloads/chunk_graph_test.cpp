/*
 * Checks the chunk picture by rendering it into a QImage and reading the pixels back. A chunk is a
 * block six pixels wide in a picture 25 rows high, with white rows at 0 and 24. The chunk string
 * gives one character per chunk, and the availability bytes give the source count at the same
 * index. The last test goes through ChunkGraphCache, which keeps the picture in the file record
 * and paints it into a cell.
 */
#include "downloads/chunk_graph.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Silver = qRgb(192, 192, 192);

// Every pixel of chunk `chunk` (from 0) in rows first..last has `colour`.
::testing::AssertionResult blockIs(const QImage& image, int chunk, int first, int last, QRgb colour) {
    // Both row limits are included, and chunk n covers columns 6n to 6n + 5.
    for (int y = first; y <= last; ++y)
        for (int x = chunk * 6; x < chunk * 6 + 6; ++x)
            if (image.pixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << std::hex << image.pixel(x, y) << " not " << colour;
    return ::testing::AssertionSuccess();
}

QImage render(const QByteArray& chunks, const QByteArray& availability, ChunkGraphStyle style) {
    QImage image;
    RenderChunkGraph(image, chunks, availability, style);
    return image;
}

}  // namespace

TEST(ChunkGraph, HeldMissingAndServedBlocks) {
    // The length is passed because the bytes hold zeros, where a plain C string would end. A '0'
    // without sources is red, a '0' with three is blue and a '2' is black.
    const QImage image = render("0202", QByteArray("\x00\x00\x03\x00", 4), {});
    ASSERT_EQ(image.size(), QSize(24, 25));
    EXPECT_TRUE(blockIs(image, 0, 1, 23, Red));
    EXPECT_TRUE(blockIs(image, 1, 1, 23, qRgb(0, 0, 0)));
    EXPECT_TRUE(blockIs(image, 2, 1, 23, Blue));
    EXPECT_TRUE(blockIs(image, 3, 1, 23, qRgb(0, 0, 0)));
    for (int chunk = 0; chunk < 4; ++chunk) {
        EXPECT_TRUE(blockIs(image, chunk, 0, 0, White));
        EXPECT_TRUE(blockIs(image, chunk, 24, 24, White));
    }
}

TEST(ChunkGraph, BarsMeasureAgainstTheHighestSoFar) {
    // The maximum grows from left to right, so the 1 is measured against itself and keeps full
    // height although a 5 follows.
    const QImage rising = render("00", QByteArray("\x01\x05", 2), {.bars = true});
    EXPECT_TRUE(blockIs(rising, 0, 1, 23, Blue));  // first served chunk: full height
    EXPECT_TRUE(blockIs(rising, 1, 1, 23, Blue));

    const QImage falling = render("00", QByteArray("\x05\x01", 2), {.bars = true});
    EXPECT_TRUE(blockIs(falling, 0, 1, 23, Blue));
    EXPECT_TRUE(blockIs(falling, 1, 1, 19, Silver));  // h = round(20 x 0.24) = 5: four blue rows
    EXPECT_TRUE(blockIs(falling, 1, 20, 23, Blue));
    EXPECT_TRUE(blockIs(falling, 1, 24, 24, White));
}

TEST(ChunkGraph, ShadesByShareOfTheHighestSoFar) {
    const QImage image = render("00", QByteArray("\x04\x02", 2), {});
    EXPECT_TRUE(blockIs(image, 0, 1, 23, Blue));
    // Chunk 1 has 2 against a highest of 4, and this half share lifts red and green to 80.
    EXPECT_TRUE(blockIs(image, 1, 1, 23, qRgb(80, 80, 255)));
}

TEST(ChunkGraph, FadeDarkensTowardsTheEdgesAndKeepsTheBorderWhite) {
    const QImage image = render("20", QByteArray("\x00\x00", 2), {.fade = true});
    EXPECT_TRUE(blockIs(image, 0, 0, 0, White));
    EXPECT_TRUE(blockIs(image, 0, 24, 24, White));
    EXPECT_TRUE(blockIs(image, 1, 0, 0, White));
    EXPECT_TRUE(blockIs(image, 1, 24, 24, White));
    EXPECT_TRUE(blockIs(image, 0, 12, 12, qRgb(60, 60, 60)));  // held chunks start grey
    // Red block: 255 times the row's factor (rows 6 and 19 take rows 7 and 18).
    EXPECT_TRUE(blockIs(image, 1, 1, 1, qRgb(48, 0, 0)));
    EXPECT_TRUE(blockIs(image, 1, 6, 6, qRgb(204, 0, 0)));
    EXPECT_TRUE(blockIs(image, 1, 12, 12, qRgb(255, 0, 0)));
    EXPECT_TRUE(blockIs(image, 1, 19, 19, qRgb(193, 0, 0)));
    // The fade is no mirror image: row 1 leaves 48 of 255, row 23 leaves 62.
    EXPECT_TRUE(blockIs(image, 1, 23, 23, qRgb(62, 0, 0)));
}

TEST(ChunkGraph, LongChunkStringsAreDrawnWhole) {
    const QImage image = render(QByteArray(600, '2'), {}, {});
    EXPECT_EQ(image.width(), 3600);
    // Chunk 599 fills columns 3594 to 3599, and is black even with no availability bytes.
    EXPECT_TRUE(blockIs(image, 599, 1, 23, qRgb(0, 0, 0)));
    EXPECT_EQ(render("", "", {}).width(), 0);
}

TEST(ChunkGraph, CachedPerFileUntilItsStringsChange) {
    ChunkGraphCache cache;
    file_info file;
    file.chunks = "0202";
    file.availability = QByteArray("\x00\x00\x03\x00", 4);
    QImage cell(50, 10, QImage::Format_RGB32);
    QPainter painter(&cell);
    cache.DrawChunkImage(file, painter, cell.rect(), {});
    cache.DrawChunkImage(file, painter, cell.rect(), {});
    // The second draw found the same strings, so it reused the stored picture.
    EXPECT_EQ(cache.renderCount(), 1);
    EXPECT_EQ(file.chunk_image.size(), QSize(24, 25));
    EXPECT_EQ(file.image_chunks, "0202");
    // The picture is stretched over the whole cell: red on the left, black on the right.
    EXPECT_EQ(cell.pixel(2, 5), Red);
    // Four chunks over 50 pixels take 12.5 each, so x = 2 lies in chunk 0 and x = 48 in chunk 3.
    EXPECT_EQ(cell.pixel(48, 5), qRgb(0, 0, 0));
    // One changed availability byte is enough to render again, with the chunk string untouched.
    file.availability = QByteArray("\x01\x00\x03\x00", 4);
    cache.DrawChunkImage(file, painter, cell.rect(), {});
    EXPECT_EQ(cache.renderCount(), 2);
}
