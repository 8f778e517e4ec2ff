/*
 * Checks the contrast ratio between two colours and the adjustment that makes text readable on a
 * background. ReadableOn returns a colour unchanged if it already reaches ReadableContrast;
 * otherwise it shifts the lightness, in the direction IsDarkBackground decides, and keeps the hue.
 */
#include "foundation/text/contrast.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

// The order of the two colours does not matter: black and white give 21 either way, and equal
// colours give 1, the lowest ratio.
TEST(Contrast, RatiosOfKnownPairs) {
    const struct {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(128, 128, 128), QColor(128, 128, 128), 1.0},
        {QColor(255, 0, 0), Qt::white, 3.998},
        {QColor(118, 118, 118), Qt::white, 4.54},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString() << " " << c.b.name().toStdString();
    EXPECT_TRUE(IsDarkBackground(QColor(35, 35, 35)));
    EXPECT_FALSE(IsDarkBackground(Qt::white));
}

TEST(Contrast, ReadableKeepsWhatReadsAndMovesTheRestInLightnessOnly) {
    const QColor dark(35, 35, 35);
    const struct {
        const char* what;
        QColor text, background;
        bool unchanged;
    } cases[] = {
        {"dark green on white reads", QColor(57, 104, 57), Qt::white, true},
        {"dark green on a dark view", QColor(57, 104, 57), dark, false},
        {"the greenest green on a dark view reads", QColor(30, 175, 30), dark, true},
        {"red on a dark view", QColor(255, 0, 0), dark, false},
        {"orange on a dark view reads", QColor(241, 165, 41), dark, true},
        {"light grey on white", QColor(200, 200, 200), Qt::white, false},
        {"white on a dark view", Qt::white, dark, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor out = ReadableOn(c.text, c.background);
        // Holds for kept and moved colours alike.
        EXPECT_GE(ContrastRatio(out, c.background), ReadableContrast);
        EXPECT_EQ(out == c.text, c.unchanged);
        // A kept colour has no shift in lightness whose direction could be checked.
        if (c.unchanged) continue;
        // Lighter on the dark view, darker on the light one; the hue stays (greys have none).
        const bool lighter = out.toHsl().lightnessF() > c.text.toHsl().lightnessF();
        EXPECT_EQ(lighter, IsDarkBackground(c.background));
        // A grey has no saturation and so no meaningful hue to compare.
        if (c.text.toHsl().hslSaturationF() > 0)
            EXPECT_NEAR(out.toHsl().hslHueF(), c.text.toHsl().hslHueF(), 0.01);
    }
}

}  // namespace
