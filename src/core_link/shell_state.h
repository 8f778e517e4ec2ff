#pragma once
// What the main window frame shows that the subsystems decide: the status field, which
// view is current, whether the views and the Commands menu are usable, whether the
// "Send settings to core." button is. The widgets layer only mirrors it.

#include <QObject>
#include <QString>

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

signals:
    void statusTextChanged(const QString& text);
    void currentViewChanged(torvane::View view);
    void viewsEnabledChanged(bool on);
    void sendSettingsEnabledChanged(bool on);
    // Subsystems ask for a message box (text already composed) through the prompter;
    // this one asks the window to come to the front, e.g. for a link or a chat.
    void raiseRequested();

private:
    QString m_status;
    View m_view = View::Downloads;
    bool m_viewsEnabled = false;
    bool m_sendSettings = false;
};

}  // namespace torvane
