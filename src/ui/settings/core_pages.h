#pragma once
class QWidget;

namespace torvane {
class Program;

// Settings pages about the core itself: "Basic core" and the "All MLDonkey Core
// Settings" tab with the option list.
QWidget* createBasicCorePage(Program& program, QWidget* parent);
QWidget* createCoreOptionsPage(Program& program, QWidget* parent);
}  // namespace torvane
