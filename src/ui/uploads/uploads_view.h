#pragma once
class QWidget;

namespace torvane {
class Program;

// The Uploads view: "Uploaded files" with its "Refresh list" row above "Shared files",
// split by a splitter whose position is remembered in lastuploadpanelheight.
QWidget* createUploadsView(Program& program, QWidget* parent);
}  // namespace torvane
