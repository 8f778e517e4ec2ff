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

    // `appName` names the sender to the service; `iconName` is both its icon in the
    // desktop's icon theme and its menu entry (installed under that one name); `icon` goes
    // with every message as its picture too (the image-data hint), so that a program that
    // is not installed shows it as well.
    DesktopNotifier(const QString& appName, const QString& iconName, const QImage& icon, QObject* parent = nullptr);

    // Sends the message; returns false when it went to balloonWanted straight away
    // because no service is there to take it.
    bool notify(const QString& summary, const QString& body);

    // Whether the session bus has a notification service, running or startable.
    static bool serviceAvailable();

signals:
    void balloonWanted(const QString& summary, const QString& body);

private:
    // The Notify call; `markup`: the service reads markup in the body, which is escaped.
    void send(const QString& summary, const QString& body, bool markup);

    QString m_appName;
    QString m_iconName;
    QImage m_icon;  // ARGB32, as the image-data hint carries it
};

}  // namespace torvane
