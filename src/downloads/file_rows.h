#pragma once
// The cells of the download lists, formatted from the FileTable record of each row when
// a view paints it or a sort reads it: the running list (`dllist`, every column) and the
// plain lists of finished and shared files (ID, Filename, FileSize).

#include "downloads/file_info.h"
#include "foundation/report_list/report_row_source.h"

#include <functional>
#include <optional>

namespace torvane {

class Settings;

class FileRows : public ReportRowSource {
public:
    enum class Layout { Running, Plain };
    using NetworkName = std::function<std::optional<QString>(qint32 network)>;

    FileRows(Layout layout, const FileTable& files, const Settings& settings, NetworkName networkName = {});

    // The name bytes a row shows in its Filename cell (what goes back to the core).
    QByteArray shownName(const file_info& file) const;

    QString cellText(qint64 id, int column) const override;
    // The row's owner data is its shown name bytes.
    QVariant cellData(qint64 id, int column, int role) const override;

private:
    const file_info* record(qint64 id) const;
    QString runningCell(const file_info& file, int column) const;

    Layout m_layout;
    const FileTable& m_files;
    const Settings& m_settings;
    NetworkName m_networkName;
};

}  // namespace torvane
