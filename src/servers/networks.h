#pragma once
// The networks subsystem: keeps NetworkTable from the core's NetworkInfo messages,
// enables the "Supported Networks:" check boxes of the networks the core has, and tells
// other subsystems a network's name by number.
//
// The boxes are settings (network_boxes.h) that hold the ticks (set from the core's
// options); Settings::isEnabled tells whether a box can be used. Unticking and disabling
// them all on disconnect belongs to the core options.

#include "servers/network_table.h"

#include <QByteArrayView>
#include <QObject>
#include <optional>

namespace torvane {

class Dispatcher;
class LinkHooks;
class Settings;

class Networks : public QObject {
    Q_OBJECT
public:
    Networks(Settings& settings, Dispatcher& dispatcher, LinkHooks& hooks, QObject* parent = nullptr);

    const NetworkTable& table() const { return m_table; }
    // The core's name of network `num`; none for a number never told.
    std::optional<QByteArray> networkName(qint32 num) const { return m_table.name(num); }
    // The same as the screen shows it; none for a number never told.
    std::optional<QString> displayName(qint32 num) const;
    // The same for a cell: `unknown` when the number was never told.
    QString networkNameText(qint32 num, const QString& unknown = {}) const;

    void onNetworkInfo(QByteArrayView body);

signals:
    void networkAdded(qint32 num);

private:
    Settings& m_settings;
    NetworkTable m_table;
};

}  // namespace torvane
