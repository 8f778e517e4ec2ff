#pragma once
// A dark palette as dark desktop themes give one: light text on dark views. The program
// takes whatever palette the desktop gives it; this one lets the pictures tool and the
// tests draw the window the way a dark theme shows it.

#include <QPalette>

namespace torvane {

QPalette DarkPalette();

}  // namespace torvane
