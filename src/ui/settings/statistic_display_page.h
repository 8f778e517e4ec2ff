#pragma once
class QWidget;

namespace torvane {
class Program;

// The "Statistic-Display" settings page: graph sampling interval, graph heights, colours.
QWidget* createStatisticDisplayPage(Program& program, QWidget* parent);
}  // namespace torvane
