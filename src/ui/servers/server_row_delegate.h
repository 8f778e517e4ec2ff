#pragma once
// Draws the cells of the server list: the country as its flag (a text the flag picture
// has no cell for is shown as text), the network as its icon while icons are preferred
// to names, everything else as plain text. Nothing is drawn while the program shuts down.

#include "ui/list_row_delegate.h"
#include <functional>

namespace torvane {

class Servers;
class Settings;

class ServerRowDelegate : public ListRowDelegate {
    Q_OBJECT
public:
    ServerRowDelegate(Servers& servers, Settings& settings, std::function<bool()> shuttingDown,
                      QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Servers& m_servers;
    Settings& m_settings;
    std::function<bool()> m_shuttingDown;
};

}  // namespace torvane
