#pragma once
class QWidget;

namespace torvane {
class Program;

// The Stats view: the download and upload rate graphs above the transfer counters.
QWidget* createStatsView(Program& program, QWidget* parent);
}  // namespace torvane
