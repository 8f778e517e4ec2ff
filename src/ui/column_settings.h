#pragma once
// Keeps a list view's column widths, order and sort in its column-layout settings (and
// so in config.ini): the settings' values are shown now and whenever they change (when
// config.ini is read at start-up, for one), and the user's changes are written back.

namespace torvane {

class ReportListView;
class Settings;
struct ColumnLayoutKeys;

void keepColumnSettings(ReportListView* view, Settings& settings, const ColumnLayoutKeys& keys);

}  // namespace torvane
