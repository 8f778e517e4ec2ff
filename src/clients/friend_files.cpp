/*
 * Joins a client's browsed result numbers with the result table to fill the file list, and returns
 * the caption that fits the outcome.
 */
#include "clients/friend_files.h"

#include "foundation/report_list/report_list.h"
#include "foundation/text/number_text.h"
#include "foundation/text/raw_text.h"
#include "search/result_table.h"
#include "settings/settings.h"

namespace torvane {

FriendFiles::FriendFiles(const ClientTable& clients, const ResultTable& results, ReportList& files,
                         const Settings& settings)
    : m_clients(clients), m_results(results), m_files(files), m_settings(settings) {}

QString FriendFiles::show(std::optional<qint32> client, const QString& user) {
    // Cleared before the first return, so a caption that reports nothing found stands above an
    // empty list.
    m_files.clear();
    if (!client) return QStringLiteral("  No friend selected!");
    QList<QStringList> rows;
    if (const client_info* c = m_clients.find(*client); c && c->anyBrowsed()) {
        const bool inBytes = m_settings.get(S::sizeinbyte);
        // Walking the results gives their order and passes over numbers without a record: browsed
        // 9, 4, 7 against results 4, 9 lists 4, then 9.
        for (int i = 0; i < m_results.count(); ++i) {
            const result_info& r = m_results.at(i);
            if (!c->hasBrowsed(r.num)) continue;
            const QString name = r.names.isEmpty() ? QStringLiteral("unknown") : DisplayText(r.names.first());
            rows.append({QString::number(r.num), name, SizeText(r.size, inBytes)});
        }
    }
    // Covers an unknown client, one with nothing browsed and one whose results are not in the
    // table.
    if (rows.isEmpty()) return QStringLiteral("  No files found for user ") + user + QStringLiteral("!");
    m_files.appendRowTexts(rows);
    return QStringLiteral("  Listing files from ") + user;
}

}  // namespace torvane
