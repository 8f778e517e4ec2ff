#pragma once
class QWidget;

namespace torvane {
class Program;

// The Servers view: the server list and its popup menu.
QWidget* createServersView(Program& program, QWidget* parent);
}  // namespace torvane
