/*
 * Paints server cells one at a time through drawCell, then lays a flag or network icon over those
 * cells that call for one. The settings are read on every paint, so a change shows with the next
 * repaint.
 */
#include "ui/servers/server_row_delegate.h"

#include "servers/country_flags.h"
#include "servers/network_icons.h"
#include "servers/servers.h"
#include "settings/settings.h"

#include <QPainter>

namespace torvane {

ServerRowDelegate::ServerRowDelegate(Servers& servers, Settings& settings, std::function<bool()> shuttingDown,
                                     QObject* parent)
    : ListRowDelegate(parent), m_servers(servers), m_settings(settings), m_shuttingDown(std::move(shuttingDown)) {}

void ServerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (m_shuttingDown && m_shuttingDown()) return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int column = index.column();
    const bool icons = m_settings.get(S::shownetico);
    if (column != SvCountry && !(column == SvNetwork && icons)) {
        drawCell(painter, opt);
        return;
    }
    const QString text = opt.text;
    // Leaves one pixel free above and below the picture: a 20 px cell gives it 18 px.
    const QRect cell = opt.rect.adjusted(0, 1, 0, -1);
    if (column == SvCountry && !FlagCell(text)) {
        // No flag for it: the text itself, and a word on the console.
        drawCell(painter, opt);
        // Runs on each paint of such a cell, so the same text can be reported repeatedly.
        m_servers.reportMissingFlag(text, index.siblingAtColumn(SvAddress).data().toString());
        return;
    }
    // With the text emptied, drawCell paints the cell without it and the picture goes on top; the
    // name was copied beforehand to choose that picture.
    opt.text.clear();
    drawCell(painter, opt);
    painter->save();
    if (column == SvCountry) {
        DrawCountryFlag(*painter, cell, text);
    } else {
        DrawNetworkIcon(*painter, cell, text);
    }
    painter->restore();
}

}  // namespace torvane
