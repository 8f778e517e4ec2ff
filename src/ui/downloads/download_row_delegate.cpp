#include "ui/downloads/download_row_delegate.h"

#include "downloads/downloads.h"
#include "foundation/text/contrast.h"
#include "settings/settings.h"

#include <QPainter>

namespace torvane {

DownloadRowDelegate::DownloadRowDelegate(Downloads& downloads, Settings& settings, QObject* parent)
    : ListRowDelegate(parent), m_downloads(downloads), m_settings(settings) {}

void DownloadRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (m_downloads.drawingSuspended()) return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (const std::optional<QColor> colour = m_downloads.rowTextColour(index.row())) {
        // The state colours were chosen for a light view and stay exactly so there; on a
        // dark theme's view they are made lighter, same hue, until they read.
        const QColor base = opt.palette.color(QPalette::Base);
        opt.palette.setColor(QPalette::Text, IsDarkBackground(base) ? ReadableOn(*colour, base) : *colour);
    }
    const bool icons = m_settings.get(S::shownetico) && bool(m_downloads.networkIcon);
    if (index.column() == DlChunks || (index.column() == DlNetwork && icons)) {
        const QString name = opt.text;
        opt.text.clear();
        drawCell(painter, opt);
        const QRect cell = opt.rect.adjusted(1, 1, -1, -1);
        painter->save();
        if (index.column() == DlChunks) {
            m_downloads.drawChunkCell(index.row(), *painter, cell);
        } else {
            const QImage icon = m_downloads.networkIcon(name);
            // Scaled into the cell without distortion, centred in a wide column.
            if (!icon.isNull()) {
                const QImage fit = icon.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter->drawImage(cell.center() - QPoint(fit.width() / 2, fit.height() / 2), fit);
            }
        }
        painter->restore();
        return;
    }
    drawCell(painter, opt);
}

}  // namespace torvane
