#pragma once
// Peer clients: decodes ClientInfo, ClientState and ClientFile, keeps the ClientTable
// and the friend rows (record rows whose cells come from the table). Others learn of a
// client's changes through the signals.

#include "clients/client_info.h"
#include "foundation/report_list/report_row_source.h"

#include <QObject>

namespace torvane {

class Dispatcher;
class LinkHooks;
class ReportList;
class ShellState;

class Clients : public QObject, private ReportRowSource {
    Q_OBJECT
public:
    Clients(Dispatcher& dispatcher, LinkHooks& hooks, ShellState& shell, QObject* parent = nullptr);
    ~Clients() override;

    const ClientTable& table() const { return m_table; }
    ReportList& friendsuserlist() const { return m_friends; }
    ReportList& browsefileslist() const { return m_browsedFiles; }

    void onClientInfo(QByteArrayView body);
    void onClientState(QByteArrayView body);
    void onClientFile(QByteArrayView body);

signals:
    // A known client's state changed by a ClientState message (old and new state digits).
    void clientStateChanged(qint32 client, char oldState, char newState);
    // A client became "Removed Host" and left the table; `lastState` is the state it had.
    void clientRemoved(qint32 client, char lastState);

private:
    QString cellText(qint64 id, int column) const override;

    ShellState& m_shell;
    ReportList& m_friends;
    ReportList& m_browsedFiles;
    ClientTable m_table;
};

}  // namespace torvane
