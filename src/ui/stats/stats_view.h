#pragma once
class QWidget;

namespace torvane {
class Program;

// The Stats view: transfer counters and the two rate graphs.
QWidget* createStatsView(Program& program, QWidget* parent);
}  // namespace torvane
