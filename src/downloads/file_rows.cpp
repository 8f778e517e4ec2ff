/*
 * Turns a row id and a column into the text a list shows, or into the row's owner data. Each call
 * looks the record up again in the file table and hands its fields to the text functions, so
 * nothing formatted is kept here and a changed record shows at the next read. The table and the
 * settings are held by reference and must outlive this object.
 */
#include "downloads/file_rows.h"

#include "downloads/downloads.h"
#include "downloads/file_texts.h"
#include "foundation/report_list/report_list.h"
#include "foundation/text/number_text.h"
#include "settings/settings.h"

#include <limits>

namespace torvane {

namespace {
// Plain lists: ID, Filename, FileSize.
enum PlainColumn { PlainId = 0, PlainFilename, PlainFileSize };
}  // namespace

FileRows::FileRows(Layout layout, const FileTable& files, const Settings& settings, NetworkName networkName)
    : m_layout(layout), m_files(files), m_settings(settings), m_networkName(std::move(networkName)) {}

const file_info* FileRows::record(qint64 id) const {
    // Row ids have 64 bits and file numbers 32, so the range is checked before the cast:
    // 4294967297 would otherwise narrow to 1 and show another file's record.
    return id < 0 || id > std::numeric_limits<qint32>::max() ? nullptr : m_files.find(qint32(id));
}

QByteArray FileRows::shownName(const file_info& file) const {
    // A running row shows the name its user or the core chose; the plain rows the name
    // chosen from the start of the list.
    return m_layout == Layout::Running ? ShownName(file, file.name_index)
                                       : ShownName(file, ChooseNameIndex(file, 0, false));
}

QString FileRows::cellText(qint64 id, int column) const {
    const file_info* file = record(id);
    // An id without a record gives an empty cell.
    if (!file) return {};
    if (m_layout == Layout::Running) return runningCell(*file, column);
    switch (column) {
    case PlainId: return QString::number(file->num);
    case PlainFilename: return DisplayText(shownName(*file));
    case PlainFileSize: return SizeText(file->size, m_settings.get(S::sizeinbyte));
    default: return {};
    }
}

QString FileRows::runningCell(const file_info& file, int column) const {
    switch (column) {
    case DlId: return QString::number(file.num);
    case DlNetwork: {
        // A network the core never named keeps "unknown".
        const std::optional<QString> name = m_networkName ? m_networkName(file.network) : std::nullopt;
        return name ? *name : QStringLiteral("unknown");
    }
    case DlFilename: return DisplayText(shownName(file));
    case DlChunks: return {};  // a picture, drawn by the view
    case DlPercent: return PercentText(file.downloaded, file.size);
    case DlAvailibility:
        // The setting decides whether chunks not marked '0' count towards the total.
        return AvailabilityText(CountChunks(file.chunks, file.availability, m_settings.get(S::userelav)));
    case DlDownloaded: return SizeText(file.downloaded, m_settings.get(S::sizeinbyte));
    case DlFileSize: return SizeText(file.size, m_settings.get(S::sizeinbyte));
    // The rate must already read as a number in the current locale, since RateText throws
    // DecodeError otherwise.
    case DlRate: return RateText(file.rate);
    case DlSrcs: return SourcesText(file.source_count, file.connected_count);
    case DlTime:
        // Pause is tested first, so a paused row's rate is never parsed here.
        return file.state == '1' ? QStringLiteral("Paused")
                                 : FormatRemainingTime(file.size, file.downloaded, file.rate);
    default: return {};
    }
}

QVariant FileRows::cellData(qint64 id, int column, int role) const {
    // Owner data belongs to the whole row, asked for as column -1; other requests get an invalid
    // QVariant.
    if (column != -1 || role != ReportList::OwnerRole) return {};
    const file_info* file = record(id);
    return file ? QVariant(shownName(*file)) : QVariant();
}

}  // namespace torvane
