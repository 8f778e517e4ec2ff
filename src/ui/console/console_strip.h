#pragma once
class QSplitter;
class QWidget;

namespace torvane {
class Program;

// The console strip `consolepanel` under the views: the ">" button with the console
// menu on the left, the log text box `console` (typed commands go to the core on Enter),
// the "Show console" box `enableconsole` on the right, and below the text box an area
// for the two status bars. Unticked, the strip is 42 px high and shows only the bars.
QWidget* createConsoleStrip(Program& program, QWidget* parent);

// Adds a status bar (sbar, then fullbar) to the bottom of the strip.
void addConsoleStatusBar(QWidget* strip, QWidget* bar);

// For a window that puts the strip last in a vertical splitter (`Splitter2`): the handle
// shows only while the console does, the strip takes the remembered height when shown,
// and a dropped handle remembers the new height.
void attachConsoleSplitter(Program& program, QSplitter* splitter, QWidget* strip);
}  // namespace torvane
