#include "notify/desktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace torvane {

namespace {

// The picture as the image-data hint wants it: width, height, bytes per row, alpha,
// bits per sample, samples per pixel, then the RGBA bytes row by row.
QVariant imageData(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument arg;
    arg.beginStructure();
    arg << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), int(rgba.sizeInBytes()));
    arg.endStructure();
    return QVariant::fromValue(arg);
}

}  // namespace

DesktopNotifier::DesktopNotifier(const QString& appName, const QString& iconName, const QImage& icon,
                                 QObject* parent)
    : QObject(parent), m_appName(appName), m_iconName(iconName), m_icon(icon) {}

bool DesktopNotifier::serviceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString service = QString::fromLatin1(Service);
    // Some desktops start their notification daemon on the first call.
    return bus.interface()->isServiceRegistered(service).value() ||
           bus.interface()->activatableServiceNames().value().contains(service);
}

bool DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!serviceAvailable()) {
        emit balloonWanted(summary, body);
        return false;
    }
    // A service that reads markup in the body would take a file name's < and & for tags,
    // so it is asked first. Nothing here is waited for: a slow service must not hold up
    // the window.
    const QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                            QString::fromLatin1(Interface),
                                                            QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, summary, body] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> capabilities = *watcher;
        const bool markup = !capabilities.isError() && capabilities.value().contains(QStringLiteral("body-markup"));
        send(summary, body, markup);
    });
    return true;
}

void DesktopNotifier::send(const QString& summary, const QString& body, bool markup) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!m_icon.isNull()) hints.insert(QStringLiteral("image-data"), imageData(m_icon));
    // Lets the desktop group the messages under the program's menu entry (torvane.desktop).
    hints.insert(QStringLiteral("desktop-entry"), m_iconName);
    call << m_appName << uint(0) << m_iconName << summary << (markup ? body.toHtmlEscaped() : body) << QStringList()
         << hints << int(-1);
    // A refusal still ends up in the tray.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, summary, body] {
        watcher->deleteLater();
        if (watcher->isError()) emit balloonWanted(summary, body);
    });
}

}  // namespace torvane
