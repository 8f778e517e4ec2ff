/*
 * Scores a pair of colours by luminance contrast and, when a text colour scores too low, moves its
 * lightness until it passes. ReadableOn takes the direction from IsDarkBackground and measures
 * each candidate with ContrastRatio. Both rest on RelativeLuminance, which undoes the sRGB curve
 * before weighting the channels.
 */
#include "foundation/text/contrast.h"

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The larger luminance goes on top, so swapping a and b changes nothing; 0.05 keeps black from
    // dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkBackground(const QColor& background) {
    // Where white reads better than black.
    return ContrastRatio(background, Qt::white) > ContrastRatio(background, Qt::black);
}

QColor ReadableOn(const QColor& text, const QColor& background, double minimum) {
    if (ContrastRatio(text, background) >= minimum) return text;
    const bool lighten = IsDarkBackground(background);
    // Same hue and saturation, lightness moved a step at a time.
    float h = 0, s = 0, l = 0, a = 0;
    text.toHsl().getHslF(&h, &s, &l, &a);
    for (int step = 1; step <= 100; ++step) {
        const float moved = std::clamp(l + (lighten ? 1.0f : -1.0f) * float(step) / 100.0f, 0.0f, 1.0f);
        const QColor candidate = QColor::fromHslF(h, s, moved, a).toRgb();
        // Pure white or black is returned even when it misses the minimum, since no lightness is
        // left to try.
        if (ContrastRatio(candidate, background) >= minimum || moved <= 0.0f || moved >= 1.0f) return candidate;
    }
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace torvane
