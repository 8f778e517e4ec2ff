#pragma once
// Keeps a list view's column widths, order and sort in the user's configuration
// (QSettings, user scope) under `group`: restored now, saved whenever they change.

#include <QString>

namespace torvane {

class ReportListView;

void keepColumnSettings(ReportListView* view, const QString& group);

}  // namespace torvane
