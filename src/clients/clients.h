#pragma once
// Peer clients: decodes ClientInfo, ClientState, ClientFile and FileAddSource, keeps
// the ClientTable, the friend rows and the source counters of the downloads.

#include "clients/client_info.h"

#include <QObject>

namespace torvane {

class FileTable;
class ReportList;
struct Services;

class Clients : public QObject {
    Q_OBJECT
public:
    Clients(Services& services, FileTable& files, QObject* parent = nullptr);

    ClientTable& table() { return m_table; }
    const ClientTable& table() const { return m_table; }

    void onClientInfo(QByteArrayView body);
    void onClientState(QByteArrayView body);
    void onClientFile(QByteArrayView body);
    void onFileAddSource(QByteArrayView body);

private:
    Services& m_services;
    FileTable& m_files;
    ReportList& m_friends;
    ClientTable m_table;
};

}  // namespace torvane
