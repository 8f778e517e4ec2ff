#pragma once
class QWidget;

namespace torvane {
class Program;

// The Uploads view: the uploaded files above the shared files.
QWidget* createUploadsView(Program& program, QWidget* parent);
}  // namespace torvane
