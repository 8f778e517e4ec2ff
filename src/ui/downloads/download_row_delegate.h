#pragma once
// Draws the cells of the running downloads list: the row's state colour, the network
// icon and the chunk graph scaled into its cell.

#include "ui/list_row_delegate.h"

namespace torvane {

class Downloads;
class Settings;

class DownloadRowDelegate : public ListRowDelegate {
    Q_OBJECT
public:
    DownloadRowDelegate(Downloads& downloads, Settings& settings, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Downloads& m_downloads;
    Settings& m_settings;
};

}  // namespace torvane
