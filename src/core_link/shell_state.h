#pragma once
// What the main window frame shows that the subsystems decide: the status field, which
// view is current, whether the views and the Commands menu are usable, whether the
// "Send settings to core." button is. The widgets layer only mirrors it.

#include <QObject>
#include <QString>
#include <array>

namespace torvane {

enum class View { Servers = 0, Search, Downloads, Uploads, Friends, Stats, Settings };

class ShellState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString statusText() const { return m_status; }  // lower status bar, panel 1
    void setStatusText(const QString& text) {
        if (m_status == text) return;
        m_status = text;
        emit statusTextChanged(text);
    }

    View currentView() const { return m_view; }
    void setCurrentView(View view) {
        if (m_view == view) return;
        m_view = view;
        emit currentViewChanged(view);
    }

    // View menu, Commands menu, tray "Kill core" and the six view buttons.
    bool viewsEnabled() const { return m_viewsEnabled; }
    void setViewsEnabled(bool on) {
        if (m_viewsEnabled == on) return;
        m_viewsEnabled = on;
        emit viewsEnabledChanged(on);
    }

    bool sendSettingsEnabled() const { return m_sendSettings; }
    void setSendSettingsEnabled(bool on) {
        if (m_sendSettings == on) return;
        m_sendSettings = on;
        emit sendSettingsEnabledChanged(on);
    }

    // Panels 0 to 3 of the upper status bar: connection and rate line, servers,
    // uploaded, downloaded.
    static constexpr int SbarPanels = 4;
    QString sbarText(int panel) const {
        return panel >= 0 && panel < SbarPanels ? m_sbar[size_t(panel)] : QString();
    }
    void setSbarText(int panel, const QString& text) {
        if (panel < 0 || panel >= SbarPanels || m_sbar[size_t(panel)] == text) return;
        m_sbar[size_t(panel)] = text;
        emit sbarTextChanged(panel, text);
    }

    // The tray icon's picture (0: not connected, then the speed bands) and its hint.
    int trayIcon() const { return m_trayIcon; }
    void setTrayIcon(int index) {
        if (m_trayIcon == index) return;
        m_trayIcon = index;
        emit trayIconChanged(index);
    }
    QString trayTip() const { return m_trayTip; }
    void setTrayTip(const QString& tip) {
        if (m_trayTip == tip) return;
        m_trayTip = tip;
        emit trayTipChanged(tip);
    }

signals:
    void sbarTextChanged(int panel, const QString& text);
    void trayIconChanged(int index);
    void trayTipChanged(const QString& tip);
    void statusTextChanged(const QString& text);
    void currentViewChanged(torvane::View view);
    void viewsEnabledChanged(bool on);
    void sendSettingsEnabledChanged(bool on);
    // Subsystems ask for a message box (text already composed) through the prompter;
    // this one asks the window to come to the front, e.g. for a link or a chat.
    void raiseRequested();

private:
    QString m_status;
    View m_view = View::Servers;  // the program starts on the Servers view
    bool m_viewsEnabled = false;
    bool m_sendSettings = false;
    std::array<QString, SbarPanels> m_sbar{QStringLiteral("Not Connected"), QStringLiteral("Servers: (0/0)"),
                                           QStringLiteral("Uploaded: (0 bytes transfered)"),
                                           QStringLiteral("Downloaded: (0/0) (0 bytes transfered)")};
    int m_trayIcon = 0;
    QString m_trayTip = QStringLiteral("Torvane");
};

}  // namespace torvane
