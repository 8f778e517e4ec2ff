#pragma once
// The networks subsystem: keeps NetworkTable from the core's NetworkInfo messages,
// enables the "Supported Networks:" check boxes of the networks the core has, and tells
// other subsystems a network's name by number. It also keeps the server list `serverlist`.
//
// The boxes are settings: "edonkey" ... "overnet_keywords" hold the ticks (set from the
// core's options); Settings::isEnabled tells whether a box can be used. Unticking and
// disabling them all on disconnect belongs to the core options.

#include "servers/network_table.h"

#include <QByteArrayView>
#include <QObject>
#include <QStringList>
#include <optional>

namespace torvane {

class Dispatcher;
class LinkHooks;
class ReportList;
class Settings;

class Networks : public QObject {
    Q_OBJECT
public:
    Networks(Settings& settings, Dispatcher& dispatcher, LinkHooks& hooks, QObject* parent = nullptr);

    ReportList& serverlist() const { return m_serverlist; }

    const NetworkTable& table() const { return m_table; }
    // The core's name of network `num`; none for a number never told.
    std::optional<QByteArray> networkName(qint32 num) const { return m_table.name(num); }
    // The same as the screen shows it; none for a number never told.
    std::optional<QString> displayName(qint32 num) const;
    // The same for a cell: `unknown` when the number was never told.
    QString networkNameText(qint32 num, const QString& unknown = {}) const;

    // The nine check boxes of "Supported Networks:", and the setting of each box's
    // enabled state.
    static const QStringList& networkBoxes();

    void onNetworkInfo(QByteArrayView body);

signals:
    void networkAdded(qint32 num);

private:
    Settings& m_settings;
    ReportList& m_serverlist;
    NetworkTable m_table;
};

}  // namespace torvane
