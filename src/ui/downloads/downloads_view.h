#pragma once
class QWidget;

namespace torvane {
class Program;

// The Downloads view: running list, finished list, details strip and sources.
QWidget* createDownloadsView(Program& program, QWidget* parent);
}  // namespace torvane
