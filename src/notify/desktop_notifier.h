#pragma once
// Desktop notifications: a short message through the desktop's notification service on
// the session bus (org.freedesktop.Notifications). Where no such service is running, or
// it refuses the call, balloonWanted asks whoever shows the tray icon to show the message
// there instead.

#include <QImage>
#include <QObject>
#include <QString>

namespace torvane {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Service = "org.freedesktop.Notifications";
    static constexpr const char* Path = "/org/freedesktop/Notifications";
    static constexpr const char* Interface = "org.freedesktop.Notifications";

    // `appName` names the sender to the service; `icon` goes with every message as its
    // picture (the image-data hint), none when null.
    explicit DesktopNotifier(const QString& appName, const QImage& icon = QImage(), QObject* parent = nullptr);

    // Sends the message; returns false when it went to balloonWanted straight away
    // because no service is there to take it.
    bool notify(const QString& summary, const QString& body);

    // Whether the session bus has a notification service, running or startable.
    static bool serviceAvailable();

signals:
    void balloonWanted(const QString& summary, const QString& body);

private:
    QString m_appName;
    QImage m_icon;  // ARGB32, as the image-data hint carries it
};

}  // namespace torvane
