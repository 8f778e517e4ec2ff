#pragma once
// The shared files of the friend chosen in the friends list, as far as the core has
// sent them: the client's browsed result numbers looked up in the result table, in
// the table's order.

#include "clients/client_info.h"

#include <QString>
#include <optional>

namespace torvane {

class ReportList;
class ResultTable;
class Settings;

class FriendFiles {
public:
    FriendFiles(const ClientTable& clients, const ResultTable& results, ReportList& files, const Settings& settings);

    // Refills the file list for `client` (none: no friend selected) and gives the text of
    // the caption above it. `user` is the friend's name as the friends list shows it.
    QString show(std::optional<qint32> client, const QString& user);

private:
    const ClientTable& m_clients;
    const ResultTable& m_results;
    ReportList& m_files;
    const Settings& m_settings;
};

}  // namespace torvane
