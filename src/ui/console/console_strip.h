#pragma once
class QWidget;

namespace torvane {
class Program;

// The console strip under the views: the log, the typed commands and the ">" menu.
QWidget* createConsoleStrip(Program& program, QWidget* parent);
}  // namespace torvane
