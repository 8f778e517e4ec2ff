// The tray pictures: a grey plate when not connected, an arrow that fills one design
// row per speed band, every size a whole-pixel enlargement of the 16-pixel design.

#include "supervisor/tray_icons.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Rows of the picture holding at least one pixel of the colour.
int rowsWith(const QImage& img, const QColor& colour) {
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour) {
                ++rows;
                break;
            }
    return rows;
}

int lowestRowWith(const QImage& img, const QColor& colour) {
    for (int y = img.height() - 1; y >= 0; --y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour) return y;
    return -1;
}

TEST(TrayIcons, FillRowsGrowOneDesignRowPerIconFromTheBottom) {
    for (int size : {16, 32, 64}) {
        const int unit = size / 16;
        for (int index = 0; index < TrayIconCount; ++index) {
            SCOPED_TRACE(testing::Message() << "icon " << index << " at " << size);
            const QImage img = DrawTrayIcon(index, size);
            ASSERT_EQ(img.size(), QSize(size, size));
            const int expected = index <= 2 ? 0 : index == 14 ? TrayArrowRows : index - 2;
            EXPECT_EQ(TrayFillRows(index), expected);
            EXPECT_EQ(rowsWith(img, TrayFillColour(index)), expected * unit);
            // The arrow's tip is its bottom row, the first one to fill.
            if (expected > 0) EXPECT_EQ(lowestRowWith(img, TrayFillColour(index)), 14 * unit - 1);
            // Rounded plate: the corner pixels are transparent, the middle is not.
            EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
            EXPECT_EQ(img.pixelColor(size - 1, size - 1).alpha(), 0);
            EXPECT_EQ(img.pixelColor(size / 2, size / 2).alpha(), 255);
        }
    }
}

TEST(TrayIcons, LargerSizesAreWholePixelEnlargementsOfTheSmallest) {
    for (int index = 0; index < TrayIconCount; ++index) {
        const QImage small = DrawTrayIcon(index, 16);
        for (int size : {32, 64})
            EXPECT_EQ(DrawTrayIcon(index, size), small.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                << "icon " << index << " at " << size;
    }
}

TEST(TrayIcons, EveryIconDiffersAndOnlyTheFirstIsGrey) {
    QList<QImage> pictures;
    for (int index = 0; index < TrayIconCount; ++index) pictures << DrawTrayIcon(index, 16);
    for (int a = 0; a < TrayIconCount; ++a)
        for (int b = a + 1; b < TrayIconCount; ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " and " << b;
    auto grey = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() && (c.red() != c.green() || c.green() != c.blue())) return false;
            }
        return true;
    };
    EXPECT_TRUE(grey(pictures[0]));
    for (int index = 1; index < TrayIconCount; ++index) EXPECT_FALSE(grey(pictures[index])) << index;
    // The top band warns in red; the bands below it stay green to amber.
    EXPECT_EQ(TrayFillColour(14), QColor(230, 40, 40));
    for (int index = 3; index < 14; ++index) EXPECT_GT(TrayFillColour(index).green(), 120) << index;
}

TEST(TrayIcons, OddSizesCentreTheDesignAndIndexesOutOfRangeAreClamped) {
    const QImage at22 = DrawTrayIcon(7, 22);
    ASSERT_EQ(at22.size(), QSize(22, 22));
    EXPECT_EQ(at22.copy(3, 3, 16, 16), DrawTrayIcon(7, 16));
    EXPECT_EQ(DrawTrayIcon(-4, 16), DrawTrayIcon(0, 16));
    EXPECT_EQ(DrawTrayIcon(99, 16), DrawTrayIcon(14, 16));
    EXPECT_EQ(DrawTrayIcon(5, 8).size(), QSize(8, 8));
}

// A sheet of all pictures at the three sizes, for looking at: $TORVANE_PICTURES or a
// folder under /tmp.
TEST(TrayIcons, SheetOfAllPicturesIsWritten) {
    QString dir = qEnvironmentVariable("TORVANE_PICTURES");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/supervisor_pictures");
    ASSERT_TRUE(QDir().mkpath(dir));
    const int cell = 72;
    QImage sheet(TrayIconCount * cell, 3 * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(235, 235, 235));
    {
        QPainter p(&sheet);
        int row = 0;
        for (int size : {16, 32, 64}) {
            for (int index = 0; index < TrayIconCount; ++index)
                p.drawImage(index * cell + (cell - size) / 2, row * cell + (cell - size) / 2, DrawTrayIcon(index, size));
            ++row;
        }
    }
    const QString path = dir + QStringLiteral("/tray_icons.png");
    ASSERT_TRUE(sheet.save(path));
    EXPECT_EQ(QImage(path).size(), sheet.size());
}

}  // namespace

// The installed icon is rendered from data/icons/torvane.svg at build time: at every size
// it must be the picture the program draws for itself, pixel for pixel.
TEST(TrayIcons, RenderedThemeIconIsTheProgramIconAtEverySize) {
    const QStringList sizes = QStringLiteral(TORVANE_ICON_SIZES).split(u',');
    ASSERT_EQ(sizes, QStringList({"16", "22", "24", "32", "48", "64", "128", "256"}));
    for (const QString& size : sizes) {
        const int n = size.toInt();
        const QImage png(QStringLiteral("%1/%2x%2/apps/torvane.png").arg(TORVANE_ICON_THEME_DIR).arg(n));
        ASSERT_EQ(png.size(), QSize(n, n)) << "size " << n;
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32_Premultiplied), DrawTrayIcon(ProgramIconIndex, n))
            << "size " << n;
    }
}
