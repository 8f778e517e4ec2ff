#pragma once
// What the link handling writes on the console and in the status bar.

#include <QString>

namespace torvane::link_text {

inline QString Downloading(const QString& link) { return "Downloading: " + link; }
inline QString AddingToLinkManager(const QString& link) { return "Adding to Linkmanager: " + link; }
// A file link that arrives while the core is not connected is kept instead of dropped.
inline QString KeptWhileNotConnected(const QString& link) {
    return "Not connected to the core, keeping link in Linkmanager: " + link;
}
inline QString AddingServer(const QString& link) { return "Adding server: " + link; }
inline QString CouldNotHandle(const QString& link) { return "Error!: Could not handle ed2k/fha link: " + link; }
inline QString AddingPeer(const QString& link) { return "Adding Overnet peer: " + link; }
inline QString AddingPeerBoot(const QString& link, const QString& address, const QString& port) {
    return AddingPeer(link) + "( boot " + address + " " + port + ")";
}
inline QString AddingPeerFailed(const QString& link) { return AddingPeer(link) + " faild! (could not lookup hostname)"; }
inline QString AddingPeerFailedStatus(const QString& link) { return AddingPeer(link) + " faild!"; }
inline QString SendingUrl(const QString& text) { return "Sending ed2k url to core: " + text; }

inline const QString ManualAddCaption = QStringLiteral("Manual add ed2k url");
inline const QString ManualAddPrompt = QStringLiteral("Please insert ed2k url (file or server link) here:");
inline const QString ServerMetCaption = QStringLiteral("Add server.met from url");
inline const QString ServerMetPrompt = QStringLiteral("Please insert url to server.met here.");

}  // namespace torvane::link_text
