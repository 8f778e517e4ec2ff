#include "servers/country_flags.h"
#include "servers/flag_cells.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

struct CellCase {
    const char* text;
    int column;
    int row;
};

// The whole table, plus the case rules: the text is compared in upper case.
const CellCase CellCases[] = {
    {"US", 1, 1},   {"PT", 3, 1},   {"PL", 4, 1},   {"NL", 5, 1},   {"JP", 6, 1},   {"AU", 7, 1},
    {"IT", 8, 1},   {"IL", 9, 1},   {"GR", 3, 2},   {"GB", 4, 2},   {"DE", 5, 2},   {"FR", 6, 2},
    {"EE", 7, 2},   {"DK", 8, 2},   {"CY", 8, 2},   {"CN", 1, 3},   {"CA", 3, 3},   {"AT", 6, 3},
    {"LV", 6, 3},   {"MT", 5, 5},   {"BE", 9, 5},   {"NO", 7, 6},   {"FI", 3, 10},  {"AOL", 9, 11},
    {"DTAG", 10, 12}, {"KR", 8, 15}, {"LT", 7, 16}, {"SI", 7, 21},  {"RU", 7, 21},  {"ES", 5, 23},
    {"SE", 2, 24},  {"TW", 5, 24},  {"CH", 3, 24},  {"TR", 4, 25},  {"UA", 9, 25},  {"NONE", 0, 1},
    {"", 0, 1},     {"REQUEST", 0, 0},
    {"de", 5, 2},   {"Dtag", 10, 12}, {"none", 0, 1}, {"request", 0, 0}, {"aol", 9, 11},
};

class FlagCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(FlagCells, TextFindsItsCell) {
    const CellCase& c = GetParam();
    const auto rect = FlagCell(QString::fromLatin1(c.text));
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, QRect(19 * c.column, 13 * c.row, 19, 13));
}

INSTANTIATE_TEST_SUITE_P(Table, FlagCells, ::testing::ValuesIn(CellCases), [](const auto& info) {
    const std::string text = info.param.text;
    return "case" + std::to_string(info.index) + "_" + (text.empty() ? std::string("empty") : text);
});

TEST(FlagCells, TextsWithoutAFlagHaveNoCell) {
    for (const char* text : {"BR", "D", "DEU", "XX", " DE", "DE ", "REQUESTS", "NA", "???"})
        EXPECT_FALSE(FlagCell(QString::fromLatin1(text)).has_value()) << text;
}

TEST(FlagCells, TableCoversEveryCaseAboveOnce) {
    // The table of cases lists each entry of the program's table exactly once in upper
    // case; checking the count keeps the two from drifting apart.
    int upper = 0;
    for (const CellCase& c : CellCases)
        if (QString::fromLatin1(c.text) == QString::fromLatin1(c.text).toUpper()) ++upper;
    EXPECT_EQ(std::size_t(upper), FlagCellTable().size());
}

// Colour classes, loose enough for the artwork's shading and highlights.
bool isBlackish(QColor c) { return c.value() < 120 && c.hsvSaturationF() < 0.25; }
bool isRed(QColor c) { return (c.hsvHue() < 15 || c.hsvHue() > 345) && c.hsvSaturationF() > 0.5 && c.value() > 180; }
bool isGold(QColor c) { return c.hsvHue() >= 40 && c.hsvHue() <= 60 && c.hsvSaturationF() > 0.4 && c.value() > 180; }
bool isWhite(QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }

// The mean colour of the pixels from x0 to x1 of one image row.
QColor rowMean(const QImage& image, int y, int x0, int x1) {
    int r = 0, g = 0, b = 0;
    for (int x = x0; x <= x1; ++x) {
        const QColor c = image.pixelColor(x, y);
        r += c.red();
        g += c.green();
        b += c.blue();
    }
    const int n = x1 - x0 + 1;
    return QColor(r / n, g / n, b / n);
}

QImage cellOf(const QString& country, QSize size = {19, 13}) {
    QImage out(size, QImage::Format_RGB888);
    out.fill(Qt::green);
    QPainter p(&out);
    EXPECT_TRUE(DrawCountryFlag(p, QRect(QPoint(0, 0), size), country));
    return out;
}

// Counts the pixels of a cell for which `pred` holds.
int count(const QImage& image, bool (*pred)(QColor)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += pred(image.pixelColor(x, y));
    return n;
}

TEST(CountryIcons, PictureHasTheGridSize) {
    const QImage& picture = CountryIcons();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(209, 377));
    EXPECT_EQ(picture.depth(), 24);
}

TEST(CountryIcons, GermanCellShowsBlackRedGoldBands) {
    const QImage cell = cellOf(QStringLiteral("de"));
    // Inside the flag's own rim (cell columns 2..16), top to bottom: black, red, gold;
    // the rows between the bands blend their neighbours and are left out.
    struct Band {
        int y;
        bool (*colour)(QColor);
    };
    for (const Band band : {Band{3, isBlackish}, Band{5, isRed}, Band{6, isRed},
                            Band{7, isRed}, Band{9, isGold}, Band{10, isGold}}) {
        const QColor mean = rowMean(cell, band.y, 2, 16);
        EXPECT_TRUE(band.colour(mean)) << "row " << band.y << " " << mean.name().toStdString();
    }
    EXPECT_FALSE(isRed(rowMean(cell, 3, 2, 16)));
    EXPECT_FALSE(isGold(rowMean(cell, 6, 2, 16)));
}

TEST(CountryIcons, FlagsComeFromTheArtworkUnchanged) {
    // The flag sits one pixel in from the cell's corner, pixel for pixel as shipped.
    const QImage cell = cellOf(QStringLiteral("SE"));
    const QImage flag = QImage(QStringLiteral("/usr/share/flags/countries/16x11/se.png"))
                            .convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(flag.size(), QSize(16, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(cell.pixel(x + 1, y + 1), flag.pixel(x, y)) << x << "," << y;
}

TEST(CountryIcons, SpecialCellsAreDrawnAndDiffer) {
    const QImage pending = cellOf(QStringLiteral("REQUEST"));
    const QImage unknown = cellOf(QStringLiteral("NONE"));
    const QImage dtag = cellOf(QStringLiteral("DTAG"));
    const QImage aol = cellOf(QStringLiteral("AOL"));
    // "???" and "NA": dark text on white.
    for (const QImage* text : {&pending, &unknown}) {
        EXPECT_GT(count(*text, isBlackish), 6);
        EXPECT_GT(count(*text, isWhite), 19 * 13 / 2);
    }
    EXPECT_NE(pending, unknown);
    // The logos are coloured plates with white lettering.
    auto magenta = [](QColor c) { return c.red() > 200 && c.green() < 40 && c.blue() > 90 && c.blue() < 140; };
    auto navy = [](QColor c) { return c.red() < 30 && c.green() < 70 && c.blue() > 110; };
    EXPECT_GT(count(dtag, +magenta), 19 * 13 / 2);
    EXPECT_GT(count(dtag, isWhite), 4);
    EXPECT_GT(count(aol, +navy), 19 * 13 / 3);
    EXPECT_GT(count(aol, isWhite), 4);
}

TEST(CountryIcons, CellScalesToTheTarget) {
    // A list cell may be larger than a picture cell: the cell is stretched to it.
    const QImage big = cellOf(QStringLiteral("DE"), {38, 26});
    EXPECT_TRUE(isBlackish(rowMean(big, 7, 4, 32)));
    EXPECT_TRUE(isRed(rowMean(big, 12, 4, 32)));
    EXPECT_TRUE(isGold(rowMean(big, 19, 4, 32)));
}

TEST(CountryIcons, UnknownTextDrawsNothing) {
    QImage target(19, 13, QImage::Format_RGB888);
    target.fill(Qt::green);
    const QImage before = target;
    QPainter p(&target);
    EXPECT_FALSE(DrawCountryFlag(p, target.rect(), QStringLiteral("BR")));
    p.end();
    EXPECT_EQ(target, before);
}

TEST(CountryIcons, UnknownTextComplainsWithTheAddress) {
    EXPECT_EQ(FlagNotFoundLines(QStringLiteral("BR"), QStringLiteral("10.1.2.3:4661")),
              (QStringList{"Flag for BR not found ;(", "10.1.2.3:4661"}));
}

TEST(CountryIcons, EveryFlagCellHoldsAFlag) {
    // Flag and logo cells hold a picture, not plain background.
    const QImage& picture = CountryIcons();
    for (const FlagCellEntry& entry : FlagCellTable()) {
        if (entry.column == 0) continue;
        const QRect r = FlagCellRect({entry.column, entry.row});
        const QImage cell = picture.copy(r);
        EXPECT_LT(count(cell, isWhite), 19 * 13 - 40) << entry.text;
    }
    // A cell no text maps to stays empty.
    EXPECT_EQ(count(picture.copy(FlagCellRect({2, 5})), isWhite), 19 * 13);
}

}  // namespace
