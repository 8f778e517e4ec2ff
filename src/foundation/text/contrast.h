#pragma once
// How well a text colour reads on a background: the contrast ratio of their relative
// luminances (1 for equal colours, 21 for black on white), and a colour of the same hue
// moved in lightness until it reads.

#include <QColor>

namespace torvane {

// Relative luminance, 0 (black) to 1 (white), of the sRGB colour.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// A background on which light text reads better than dark text.
bool IsDarkBackground(const QColor& background);

// Body text needs this much against its background to read comfortably.
constexpr double ReadableContrast = 4.5;

// `text` itself when it reads on `background` (ratio at least `minimum`); otherwise the same
// hue made lighter (on a dark background) or darker (on a light one), by the least steps
// that make it read, or as far as it goes (white or black).
QColor ReadableOn(const QColor& text, const QColor& background, double minimum = ReadableContrast);

}  // namespace torvane
