#pragma once
class QWidget;

namespace torvane {
class Program;

// The Search view: the query panel on the left, the search tabs and their results on
// the right.
QWidget* createSearchView(Program& program, QWidget* parent);
}  // namespace torvane
